/*
 * Passes business-method calls to one replaceable, process-wide backend and turns its exceptions
 * into a status and an error text. SetBusinessBackend has to run before the first call that should
 * succeed; until then the calls fail as not connected.
 */
#include "host/tb/dataservice.h"

#include <exception>
#include <utility>

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialisation. It
// starts as an empty function, which means no backend.
BusinessBackend &backend()
{
    static BusinessBackend instance;
    return instance;
}

} // namespace

void SetBusinessBackend(BusinessBackend replacement)
{
    backend() = std::move(replacement);
}

std::int32_t BussinessMethod(const std::string &name, const std::string &params,
                             ym::Variant &result, std::string &error)
{
    result = ym::Variant();
    error.clear();
    // A copy: a backend may be replaced while one of its calls runs.
    const BusinessBackend current = backend();
    if (!current) {
        error = "数据服务未连接：无法调用业务方法 " + name;
        return BusinessServiceFailure;
    }
    try {
        // The backend gets views of the caller's strings, which it must not keep after it returns.
        BusinessAnswer answer = current(name, params);
        error = std::move(answer.error);
        // A negative status leaves result Null, even if the backend filled in xml.
        if (answer.status >= 0)
            result = ym::Variant(std::move(answer.xml));
        return answer.status;
    } catch (const std::exception &e) {
        error = "业务方法 " + name + " 调用失败：" + e.what();
    } catch (...) {
        error = "业务方法 " + name + " 调用失败：未知错误";
    }
    result = ym::Variant();
    return BusinessServiceFailure;
}

std::int32_t BussinessMethod(const QString &name, const QString &params, ym::Variant &result,
                             QString &error)
{
    std::string narrowError;
    const std::int32_t status =
        BussinessMethod(name.toStdString(), params.toStdString(), result, narrowError);
    error = QString::fromStdString(narrowError);
    return status;
}
