# Sourced by the Windows scripts: Wine's programs, and the Chinese fonts a fresh prefix
# ($WINEPREFIX) needs so that windows, screenshots and PDFs show Chinese: Noto Sans
# CJK, and Droid Sans Fallback, whose character map gives each glyph one code point
# (what the reports print in).
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

wine_prefix_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc \
    /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/"
  "$wineserver" -w
}
