#include "app/identity.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ProductKeyName, OwnProductCodeGivesTheRegistryName) {
    EXPECT_EQ(app::ProductKeyName(), L"Carpentix 7");
    EXPECT_EQ(app::ProductKeyName(775), L"Carpentix 7");
}

TEST(ProductKeyName, OtherProductsOfTheMakerHaveTheirOwnNames) {
    EXPECT_NE(app::ProductKeyName(0x0306), app::ProductKeyName(0x0307));
}

TEST(ProductKeyName, UnknownCodeIsAProgrammingError) {
    for (const std::uint16_t code : {std::uint16_t{0}, std::uint16_t{0x0308}, std::uint16_t{0x0703}, std::uint16_t{0xFFFF}}) {
        EXPECT_THROW(app::ProductKeyName(code), std::logic_error) << code;
    }
}

TEST(ProductIdentity, PackedFileVersionHasTheMostSignificantPartOnTop) {
    EXPECT_EQ(app::PackVersion(7, 10, 16, 1), 0x0007000A00100001ull);
    EXPECT_LT(app::PackVersion(7, 9, 65535, 65535), app::kProductFileVersion);
    EXPECT_GT(app::PackVersion(7, 10, 16, 2), app::kProductFileVersion);
}

}  // namespace
