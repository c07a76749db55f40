/*
 * An installation that cannot run: it shows the failure text with the package reader's
 * unexpected-error code on the status line and reports failure.
 */
#include "engine/installation.h"

#include "app/texts.h"
#include "package/compress_error.h"
#include "package/error_code_text.h"

namespace engine {

namespace {

constexpr unsigned kFailedWithCodeText = 121;

}  // namespace

bool UnavailableInstallation::DoInstall(InstallPage& page) {
    const std::wstring code =
        package::ErrorCodeText(package::make_error_code(package::compress_errc::unexpected_error));
    page.SetStatus(app::FormatText(kFailedWithCodeText, code));
    return false;
}

}  // namespace engine
