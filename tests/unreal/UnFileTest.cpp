#include <gtest/gtest.h>

#include "PackageBuilder.h"
#include "TestSupport.h"
#include "unreal/UnFile.h"

using namespace testsupport;

namespace {

std::span<const byte_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const byte_t*>(s.data()), s.size()};
}

}  // namespace

TEST(UnFile, OpensBuiltPackage) {
    PackageBuilder b(69);
    b.Name("None");
    std::string bytes = b.Build();
    CUnFile file("pkg", Bytes(bytes));
    EXPECT_EQ(file.GetVersion(), 69);
}
