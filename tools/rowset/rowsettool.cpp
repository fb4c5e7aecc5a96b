/*
 * Turns a command line into one pass over a rowset: parse the arguments, read the whole input into
 * a string, build a record set from it, narrow and order its view, then write that view out.
 * Parsing finishes before any input is read, so a bad option never waits on standard input. Both
 * output forms are built as a complete string first, so a failure while rendering leaves the
 * output stream untouched. Errors travel as exceptions to the entry function, which turns them
 * into a message and exit status 1.
 */
#include "tools/rowset/rowsettool.h"

#include "platform/ado/rowsetxml.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numberformat.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace ym::tools {

namespace {

const char kUsage[] =
    "usage: rowset [--filter CRITERIA] [--sort SORT] [--tsv] [FILE]\n"
    "Reads rowset XML from FILE (or standard input when FILE is absent or \"-\"), applies\n"
    "the filter and the sort, and writes the resulting rows as rowset XML, or with --tsv\n"
    "as tab-separated text.\n";

// Escaping the backslash itself keeps the Null marker unambiguous: a text that really holds \N
// comes out as \\N, and an empty text stays an empty cell.
void appendTsvText(std::string &out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
}

// A command line the tool cannot read: the usage follows the message.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// haveFile is kept apart from file so that a second name is noticed and an empty name is not taken
// for standard input.
struct Options
{
    std::string filter, sort, file;
    bool tsv = false, help = false, haveFile = false;
};

// Throws UsageError.
Options parseArguments(const std::vector<std::string> &args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Accepts both "--sort NAME" and "--sort=NAME". In the first form ++i consumes the value:
        // with the option at index 0, target gets args[1] and the loop goes on at 2. The value is
        // taken as it stands, even if it starts with a dash. A repeated option overwrites the
        // earlier value.
        auto value = [&](const char *name, std::string &target) {
            const std::string prefix = std::string(name) + "=";
            if (a == name) {
                if (i + 1 >= args.size())
                    throw UsageError(std::string(name) + " needs a value");
                target = args[++i];
                return true;
            }
            // Only the first equals sign belongs to the option: "--filter=ID=3" yields "ID=3".
            if (a.starts_with(prefix)) {
                target = a.substr(prefix.size());
                return true;
            }
            return false;
        };
        if (value("--filter", o.filter) || value("--sort", o.sort))
            continue;
        // A lone "-" has size 1, so it passes the unknown-option test and is kept as the file
        // name. Help does not end the loop, so a later bad argument still raises an error.
        if (a == "--tsv")
            o.tsv = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("unknown option " + a);
        else if (o.haveFile)
            throw UsageError("more than one input file");
        else {
            o.file = a;
            o.haveFile = true;
        }
    }
    return o;
}

std::string readAll(std::istream &in)
{
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return std::move(buffer).str();
}

} // namespace

std::string writeTsv(const ado::RecordSet &view)
{
    std::string out;
    const int fields = view.fieldCount();
    for (int f = 0; f < fields; ++f) {
        if (f > 0)
            out += '\t';
        appendTsvText(out, view.field(f).name);
    }
    out += '\n';
    const NumberFormat general;
    for (std::size_t pos = 0; pos < view.viewSize(); ++pos) {
        const ado::Bookmark row = view.rowAt(pos);
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                out += '\t';
            // Null is tested before the type switch. The tab is already written, so the columns
            // stay aligned.
            if (view.isNull(row, f)) {
                out += "\\N";
                continue;
            }
            switch (view.field(f).type) {
            case ado::FieldType::Text:
                appendTsvText(out, view.textAt(row, f));
                break;
            case ado::FieldType::Int16:
            case ado::FieldType::Int32:
            case ado::FieldType::Int64:
                out += std::to_string(view.int64At(row, f));
                break;
            case ado::FieldType::Boolean:
                out += view.int64At(row, f) ? "True" : "False";
                break;
            case ado::FieldType::Float:
                out += FloatToStr(view.doubleAt(row, f));
                break;
            case ado::FieldType::Decimal:
            case ado::FieldType::Currency:
                general.formatTo(out, view.decimalAt(row, f));
                break;
            case ado::FieldType::Date:
            case ado::FieldType::DateTime: {
                // The value decides the form, not the field type: a DateTime at midnight is
                // written as a bare date.
                const DateTime d = view.dateAt(row, f);
                out += hasTimeOfDay(d) ? formatDateTimeIso(d) : formatDate(d);
                break;
            }
            }
        }
        out += '\n';
    }
    return out;
}

int runRowsetTool(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
                  std::ostream &err)
{
    try {
        const Options o = parseArguments(args);
        if (o.help) {
            out << kUsage;
            return 0;
        }
        std::string xml;
        if (!o.haveFile || o.file == "-") {
            xml = readAll(in);
        } else {
            // The name is UTF-8; a path made from UTF-8 opens the same file on
            // every system (on Windows through the wide name).
            std::ifstream file(std::filesystem::path(std::u8string(o.file.begin(), o.file.end())),
                               std::ios::binary);
            if (!file)
                throw std::runtime_error("cannot open " + o.file + ": " + std::strerror(errno));
            xml = readAll(file);
            if (file.bad())
                throw std::runtime_error("cannot read " + o.file);
        }
        const ado::RecordSetPtr rs = ado::readRowsetXml(xml);
        if (!o.filter.empty())
            rs->setFilter(o.filter);
        if (!o.sort.empty())
            rs->setSort(o.sort);
        out << (o.tsv ? writeTsv(*rs) : ado::writeRowsetXml(*rs));
        // Flushing first lets a failed write of buffered data show in the stream state tested
        // next.
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write the output");
        return 0;
    } catch (const UsageError &e) {
        // This handler must precede the one for std::exception, which would otherwise catch
        // UsageError too and drop the usage text.
        err << "rowset: " << e.what() << '\n' << kUsage;
        return 1;
    } catch (const std::exception &e) {
        err << "rowset: " << e.what() << '\n';
        return 1;
    }
}

} // namespace ym::tools
