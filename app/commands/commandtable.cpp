/*
 * Keeps one constant table of commands, each row pairing a command's usage text with the function
 * that runs it, and reads both help and dispatch from it. runHostCommandLine answers --version,
 * picks a row by the first argument, looks through the arguments for a help word, and otherwise
 * hands argc and argv unchanged to the row's function. The usage functions join the same rows'
 * texts, so a row added to the table shows up in the help without further work.
 */
#include "app/commands/commandtable.h"

#include "app/admincommand.h"
#include "app/callcommand.h"
#include "app/commands/importcommand.h"
#include "app/commands/statscommand.h"
#include "app/historycommand.h"
#include "app/hostapplication.h"
#include "app/reportcommands.h"

#include "ymversion.h"

#include <algorithm>
#include <iostream>

namespace ym::app {

namespace {

// The module's file as the system names it (os::DynamicLibrary::fileName).
#ifdef _WIN32
#define YM_MODULE_FILE "ymDovarn.dll"
#else
#define YM_MODULE_FILE "libymDovarn.so"
#endif

// Shared by the rows whose connection flag is true: CommandUsage appends it after their details,
// while WholeUsage prints it once, after the commands' own arguments.
const char *const kConnectionOptions =
    "连接：\n"
    "  --database FILE   内嵌数据库文件（默认：用户数据文件夹中的数据库；新文件会创建并\n"
    "                    写入示例数据，已有文件必须是本程序的数据库）\n"
    "  --pg CONNINFO     PostgreSQL 连接参数，如 \"host=/run/postgresql dbname=dovarn "
    "user=ym\"；\n"
    "                    密码来自 PGPASSWORD 或 ~/.pgpass，绝不写在命令行上\n"
    "  --user NAME       内嵌数据库的用户（默认：登录名，对自己创建的数据库拥有全部权限；\n"
    "                    示例用户有 admin、editor、auditor、viewer）。不能与 --pg 同用：\n"
    "                    PostgreSQL 上的用户是服务器认证的登录角色\n";

// The export and print rows both point at this constant, and WholeUsage recognises them by that
// address. A row with its own copy of the text would get a section of its own as well.
const char *const kReportDetails =
    "  KEY      交易市场的代码，即字典“交易市场”中的代码（0：全部市场）\n"
    "  DATE     违约日期，yyyy-MM-dd；列表包含 --from 至 --to 的日期（含两端）\n"
    "  LIST     [--sort COLUMN [--desc]] [--name TEXT] [--code TEXT]：按列排序（列标题如\n"
    "           证券名称，或字段名），如同单击列标题；按名称或代码筛选，如同筛选栏的\n"
    "           代码框（名称也可用拼音首字母）\n";

// The order of the rows is the order of the help text. The row with the empty word has to stay,
// because runHostCommandLine falls back to it and relies on finding it.
constexpr HostCommand kCommands[] = {
    {"", "[连接] [--module FILE] [--screenshot FILE] [--maximized]", "打开债券违约公告窗口",
     "  --module FILE      模块库（默认：程序旁的 " YM_MODULE_FILE "）\n"
     "  --screenshot FILE  窗口加载完成后保存为 PNG 图片并退出\n"
     "  --maximized        最大化打开窗口\n",
     true, &runHost},
    {"list", "list [连接] [--module FILE] [--screenshot FILE] [--maximized]",
     "只打开公告列表，嵌在宿主自己的窗口中", "", true, &runHost},
    {"call", "call [连接] METHOD PARAMS | -",
     "运行一个业务方法，输出 status=、error= 和应答（供管理员和脚本使用）",
     "  METHOD   业务方法名，如 ymDovarn_List\n"
     "  PARAMS   其参数文档，如 '<param ywlb=\"1\" Sclb=\"0\" dtpBegin=\"2026-01-01\" "
     "dtpEnd=\"2026-12-31\"/>'\n"
     "  -        从标准输入逐行读取调用（METHOD<Tab>PARAMS），在同一个会话中依次应答\n",
     true, &runCallCommand},
    {"export", "export [连接] [--module FILE] --market KEY --from DATE --to DATE [LIST] FILE.xlsx",
     "把公告列表导出为 Excel 工作簿（与窗口的“导出”相同）", kReportDetails, true,
     &runReportCommand},
    {"print",
     "print [连接] [--module FILE] --market KEY --from DATE --to DATE [LIST] --pdf FILE.pdf",
     "把公告列表打印为 PDF 文件（与窗口的“打印”相同）", kReportDetails, true, &runReportCommand},
    {"history", "history [连接] --from DATE --to DATE FILE.xlsx",
     "把期间内公告的全部修改写成 Excel 工作簿（供审计使用）",
     "  DATE     yyyy-MM-dd；期间包含两端的日期（按数据库的时钟）\n", true, &runHistoryCommand},
    {"stats",
     "stats [连接] --market KEY --from DATE --to DATE --by month|quarter|year\n"
     "                  [--split market|kind|issuer] [--chart MEASURE] [--all] FILE.xlsx | "
     "--pdf FILE.pdf",
     "按期间（及市场、违约类型或发行人）统计公告数与金额，写成带图表的 Excel 工作簿或 PDF",
     "  KEY      交易市场的代码（0：全部市场）；DATE 为 yyyy-MM-dd，含两端\n"
     "  --by     统计周期：month 月、quarter 季度、year 年\n"
     "  --split  分组：market 按市场、kind 按违约类型、issuer 按发行人\n"
     "  MEASURE  图表与分组列的指标：公告数、债券数、应付利息额、应付本金额、涉及金额、\n"
     "           利息金额、本金金额、额外补偿金额或撤销数（默认：公告数）\n"
     "  --all    “是否违约”为“否”的公告也计入（默认只计“是”）\n",
     true, &runStatsCommand},
    {"import", "import [连接] [--sheet NAME] [--update] [--dry-run] FILE.xlsx|FILE.csv",
     "从 Excel 工作簿或 CSV 文件导入债券违约公告（逐行检查，全部写入或一条不写）",
     "  FILE       首行为列表的列标题（顺序不限；市场代码、市场类别、日期、信息发布日期、\n"
     "             违约日期、违约进度必须有）；CSV 可为 UTF-8 或 GB18030/GBK\n"
     "  --sheet    工作簿中的工作表（默认：第一个可见的工作表）\n"
     "  --update   数据库中已有的记录按文件修改（否则拒绝）\n"
     "  --dry-run  只检查并报告，不写入\n",
     true, &runImportCommand},
    {"admin",
     "admin --pg CONNINFO init [--sample] | grant ROLE GROUP | revoke ROLE GROUP\n"
     "      dovarn-host admin --database FILE init [--sample]\n"
     "      dovarn-host admin [连接] securities import [--update] [--dry-run] FILE | "
     "securities export FILE",
     "设置数据库及其用户，导入和导出债券资料",
     "  CONNINFO  管理员的 PostgreSQL 连接参数；密码来自 PGPASSWORD 或 ~/.pgpass\n"
     "  init      创建或升级数据库结构、所有者角色和用户组；--sample 同时写入示例数据\n"
     "            （--database：新建内嵌数据库文件，空的或带示例数据）\n"
     "  securities  从 Excel 工作簿或 CSV 文件导入债券资料，或导出为同样格式的文件\n"
     "  ROLE      已有的 PostgreSQL 登录角色（createuser ROLE）\n"
     "  GROUP     dovarn_viewer（查看）、dovarn_editor（新增和修改）、\n"
     "            dovarn_auditor（删除）或 dovarn_admin（全部）\n",
     false, &runAdminCommand},
};

bool isHelp(std::string_view argument)
{
    return argument == "--help" || argument == "-h";
}

// Puts the program name before the first line alone; a synopsis of several lines brings its own
// indentation and, as in the admin row, its own "dovarn-host".
std::string synopsisLines(const HostCommand &command, const char *lead)
{
    return std::string(lead) + "dovarn-host " + command.synopsis + "\n";
}

} // namespace

std::span<const HostCommand> HostCommands()
{
    return kCommands;
}

// Compares the characters exactly, so "Export" finds nothing. The pointer leads into the static
// table and stays valid for the life of the program.
const HostCommand *FindHostCommand(std::string_view word)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [word](const HostCommand &c) { return c.word == word; });
    return found == std::end(kCommands) ? nullptr : &*found;
}

std::string CommandUsage(std::string_view word)
{
    const HostCommand *command = FindHostCommand(word);
    if (!command)
        return WholeUsage();
    std::string text = synopsisLines(*command, "用法：") + "  " + command->summary + "\n";
    if (*command->details)
        text += command->details;
    if (command->connection)
        text += kConnectionOptions;
    return text;
}

std::string WholeUsage()
{
    std::string text;
    // The label 用法： fills six columns, two for each full-width character, so the later lines start
    // with six spaces to line up under it.
    const char *lead = "用法：";
    for (const HostCommand &command : kCommands) {
        text += synopsisLines(command, lead);
        lead = "      ";
    }
    text += std::string(lead) + "dovarn-host --help | -h | --version\n\n命令：\n";
    for (const HostCommand &command : kCommands) {
        const std::string word = *command.word ? command.word : "（无）";
        // Chinese characters take two columns: pad by display width.
        const std::size_t width = *command.word ? word.size() : 6;
        // The summary starts after twelve columns: two spaces and the word padded to ten. "export"
        // gets four spaces, and so does （无）, which is nine bytes but six columns wide; a longer
        // word still gets one.
        text +=
            "  " + word + std::string(width < 10 ? 10 - width : 1, ' ') + command.summary + "\n";
    }
    text += "\n";
    // Compares pointers, not text: export and print are left out here, and their common details
    // follow once under a joint heading.
    for (const HostCommand &command : kCommands)
        if (*command.details && command.details != kReportDetails)
            text += std::string(*command.word ? command.word : "窗口") + "：\n" + command.details;
    text += std::string("export、print：\n") + kReportDetails + "\n" + kConnectionOptions;
    text += "\n退出状态：0 成功，1 失败（原因在标准错误输出），2 参数错误（附用法）。\n";
    return text;
}

std::string VersionText()
{
    return std::string("dovarn-host ") + ProductVersion + "\n";
}

int runHostCommandLine(int argc, char **argv)
{
    const std::string_view first = argc >= 2 ? argv[1] : "";
    if (first == "--version") {
        std::cout << VersionText();
        return 0;
    }
    // An option in first place, or a word the table lacks, goes to the window's row, so
    // "dovarn-host --database FILE" reaches runHost.
    const HostCommand *command = FindHostCommand(first);
    if (!command || first.starts_with("-"))
        command = FindHostCommand("");
    // The scan covers the whole line before anything runs, so a help word wins even where an
    // option's value would stand: "export --name -h" prints the usage of export.
    for (int i = 1; i < argc; ++i) {
        if (isHelp(argv[i])) {
            // Compared by content, so the window's "" equals the empty view: "--help" alone prints
            // the whole usage, "list --help" just that of list.
            std::cout << (command->word == std::string_view() ? WholeUsage()
                                                              : CommandUsage(command->word));
            return 0;
        }
    }
    return command->run(argc, argv);
}

} // namespace ym::app
