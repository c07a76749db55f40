// The "compress" category and the conversion of whatever an extraction
// raised into the one code and path it reports.

#include <gtest/gtest.h>

#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/system/system_error.hpp>
#include <cerrno>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "package/compress_error.h"
#include "package/error_report.h"
#include "package/file_error.h"
#include "platform/error.h"

namespace {

using package::compress_errc;

TEST(CompressCategory, NamesAndMessages) {
    EXPECT_STREQ(package::compress_category().name(), "compress");
    const std::pair<int, const char*> cases[] = {
        {3, "invalid checksum"}, {4, "unknown error"},    {5, "interrupted"}, {6, "bzip2 error"},
        {7, "unexpected error"}, {0, "unknown error"},    {8, "unknown error"}, {-1, "unknown error"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_EQ(std::error_code(code, package::compress_category()).message(), message) << code;
    }
    const std::error_code interrupted = compress_errc::interrupted;
    EXPECT_EQ(interrupted.value(), 5);
    EXPECT_EQ(&interrupted.category(), &package::compress_category());
}

// A boost category that is neither the generic nor the system one.
class OtherBoostCategory : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "other"; }
    std::string message(int) const override { return "other"; }
};

struct RaisedCase {
    const char* name;
    std::function<void()> raise;
    std::error_code code;
    std::wstring path;  // when no entry was started
};

class ReportTest : public testing::TestWithParam<RaisedCase> {
protected:
    static package::ErrorReport Report(const std::function<void()>& raise,
                                       const std::optional<std::wstring>& startedPath) {
        try {
            raise();
        } catch (...) {
            return package::ReportCurrentException(startedPath);
        }
        ADD_FAILURE() << "nothing raised";
        return {};
    }
};

TEST_P(ReportTest, GivesOneCodeAndPath) {
    const package::ErrorReport alone = Report(GetParam().raise, std::nullopt);
    EXPECT_EQ(alone.code, GetParam().code);
    EXPECT_EQ(alone.path, GetParam().path);
    // The entry under way names the path whatever was raised.
    const package::ErrorReport inEntry = Report(GetParam().raise, L"C:\\x\\entry.bin");
    EXPECT_EQ(inEntry.code, GetParam().code);
    EXPECT_EQ(inEntry.path, L"C:\\x\\entry.bin");
}

const OtherBoostCategory kOtherBoost;

INSTANTIATE_TEST_SUITE_P(
    Raised, ReportTest,
    testing::Values(
        RaisedCase{"layer_file_error",
                   [] { package::RaiseFileError(platform::ERROR_DISK_FULL, "write", L"C:\\a.bin"); },
                   {static_cast<int>(platform::ERROR_DISK_FULL), std::system_category()}, L"C:\\a.bin"},
        RaisedCase{"file_error_without_code",
                   [] { package::RaiseFileError(platform::ERROR_SUCCESS, "write", L"C:\\a.bin"); },
                   make_error_code(std::io_errc::stream), L"C:\\a.bin"},
        RaisedCase{"bzip2", [] { throw boost::iostreams::bzip2_error(-4); },
                   make_error_code(compress_errc::bzip2_error), L""},
        RaisedCase{"standard_system_error",
                   [] { throw std::system_error(std::make_error_code(std::errc::permission_denied)); },
                   std::make_error_code(std::errc::permission_denied), L""},
        RaisedCase{"compress_error", [] { throw std::system_error(make_error_code(compress_errc::interrupted)); },
                   make_error_code(compress_errc::interrupted), L""},
        RaisedCase{"boost_generic",
                   [] {
                       throw boost::system::system_error(
                           boost::system::error_code(EACCES, boost::system::generic_category()));
                   },
                   {EACCES, std::generic_category()}, L""},
        RaisedCase{"boost_system",
                   [] {
                       throw boost::system::system_error(
                           boost::system::error_code(5, boost::system::system_category()));
                   },
                   {5, std::system_category()}, L""},
        RaisedCase{"boost_other_category",
                   [] { throw boost::system::system_error(boost::system::error_code(5, kOtherBoost)); },
                   make_error_code(compress_errc::unexpected_error), L""},
        RaisedCase{"allocation_failure", [] { throw std::bad_alloc(); },
                   make_error_code(compress_errc::unexpected_error), L""},
        RaisedCase{"not_a_standard_exception", [] { throw 42; }, make_error_code(compress_errc::unexpected_error),
                   L""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
