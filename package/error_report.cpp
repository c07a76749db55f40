#include "package/error_report.h"

#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/system/system_error.hpp>
#include <exception>

#include "package/compress_error.h"
#include "package/file_error.h"

namespace package {

namespace {

std::error_code FromBoost(const boost::system::error_code& code) {
    if (code.category() == boost::system::generic_category()) return {code.value(), std::generic_category()};
    if (code.category() == boost::system::system_category()) return {code.value(), std::system_category()};
    return make_error_code(compress_errc::unexpected_error);
}

// The order matters: the decompressor's error is a standard system error too.
std::error_code CodeOfCurrentException() {
    try {
        throw;
    } catch (const boost::iostreams::bzip2_error&) {
        return make_error_code(compress_errc::bzip2_error);
    } catch (const std::system_error& error) {
        return error.code();
    } catch (const boost::system::system_error& error) {
        return FromBoost(error.code());
    } catch (...) {
        // An allocation failure included.
        return make_error_code(compress_errc::unexpected_error);
    }
}

std::wstring PathOfCurrentException() {
    try {
        throw;
    } catch (const FileSystemError& error) {
        return error.path();
    } catch (...) {
        return {};
    }
}

}  // namespace

ErrorReport ReportCurrentException(const std::optional<std::wstring>& startedPath) {
    ErrorReport report;
    report.code = CodeOfCurrentException();
    report.path = startedPath ? *startedPath : PathOfCurrentException();
    return report;
}

}  // namespace package
