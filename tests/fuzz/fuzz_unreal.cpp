// Fuzz target: a package from arbitrary bytes. Opening it, reading its
// three tables, every export's properties, its dependency packages and its
// textures may fail only with a CError.
#include <cstddef>
#include <cstdint>

#include "unreal/ReaderFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        CUnUtils package("fuzz", std::span<const byte_t>(data, size));
        readertest::ReadEverything(package);
    } catch (const CError&) {
    }
    return 0;
}
