#!/usr/bin/env python3
"""The Linux side of the Windows tests' read-backs (tests/support/readback.h).

A Windows test under Wine writes a request (program, arguments) into the watched
folder; this bridge runs the program here, with Windows paths among the arguments
turned into Linux paths of the Wine prefix, and writes the answer beside it. Only the
read-back programs run: the workbook readers (cells and charts) and pdftotext.

    windows-readback.py FOLDER WINEPREFIX REPO
"""
import base64
import json
import os
import re
import subprocess
import sys
import time

folder, prefix, repo = sys.argv[1:4]
readers = {os.path.realpath(os.path.join(repo, "tests", "report", "read_xlsx.py")),
           os.path.realpath(os.path.join(repo, "tests", "app", "read_chart.py"))}
windows_path = re.compile(r"^([A-Za-z]):[\\/](.*)$", re.S)


def linux_path(argument):
    """C:\\users\\x or C:/users/x as the prefix's drive folder names it."""
    match = windows_path.match(argument)
    if not match:
        return argument
    drive = os.path.join(prefix, "dosdevices", match.group(1).lower() + ":")
    return os.path.join(os.path.realpath(drive), match.group(2).replace("\\", "/"))


def allowed(program, arguments):
    if os.path.basename(program) == "pdftotext":
        return True
    return (os.path.basename(program).startswith("python3") and arguments and
            os.path.realpath(arguments[0]) in readers)


def answer(request):
    program = request.get("program", "")
    arguments = [linux_path(a) for a in request.get("arguments", [])]
    if not allowed(program, arguments):
        return {"finished": False, "exit": -1, "out": "",
                "err": base64.b64encode(b"not a read-back program: " + program.encode()).decode()}
    try:
        ran = subprocess.run([program] + arguments, capture_output=True, timeout=120)
        return {"finished": True, "exit": ran.returncode,
                "out": base64.b64encode(ran.stdout).decode(),
                "err": base64.b64encode(ran.stderr).decode()}
    except (OSError, subprocess.TimeoutExpired) as error:
        return {"finished": False, "exit": -1, "out": "",
                "err": base64.b64encode(str(error).encode()).decode()}


while True:
    for name in os.listdir(folder):
        if not name.endswith(".request"):
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as file:
            request = json.load(file)
        os.remove(path)
        done = os.path.join(folder, name[: -len(".request")])
        with open(done + ".writing", "w", encoding="utf-8") as file:
            json.dump(answer(request), file)
        os.rename(done + ".writing", done + ".answer")
    time.sleep(0.02)
