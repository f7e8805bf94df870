// CUmodCrc32: the CRC-32 that UMOD installers check: polynomial 0x04C11DB7
// processed most significant bit first (not reflected), initial value and
// final XOR 0xFFFFFFFF. Check value of "123456789": 0xFC891918.
#pragma once

#include "archive/Checksum.h"

class CUmodCrc32 : public IChecksum {
public:
    // A null data pointer resets the value to 0, whatever the length.
    std::uint32_t Update(const void* data, std::size_t length) override;
    void Reset() override { value_ = 0; }
    std::uint32_t GetValue() const { return value_; }
    void SetValue(std::uint32_t value) { value_ = value; }

private:
    std::uint32_t value_ = 0;
};
