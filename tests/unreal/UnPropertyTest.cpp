// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Tagged properties: tags, values of every type and struct, fetches, errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "PackageBuilder.h"
#include "ReaderFixtures.h"
#include "unreal/UnProperty.h"

using namespace testsupport;
using namespace readertest;

namespace {

// A package whose name table has the names the cases use; property bytes
// are appended after it and read from there.
class PropertyReader {
public:
    PropertyReader() {
        // The order fixes the indices: None is 0 and Prop is 1, which the error texts rely on.
        // "nOnE" gets an entry of its own although it differs from None only in case.
        for (const char* n : {"None", "Prop", "Vector", "Color", "Rotator", "Scale", "PointRegion", "Other", "nOnE"})
            b_.AddName(n);
    }
    std::int32_t Name(const char* text) { return b_.Name(text); }

    // Reads one property from bytes (followed by a marker); returns the
    // property and how many bytes it took.
    std::pair<CUnProperty, std::uint64_t> Read(const std::string& bytes) {
        // The marker gives a reader that takes too much something to read, so the mistake shows in
        // the count and not as an error at the end of the file.
        Load(bytes + "\x5A\x5A\x5A\x5A");
        CUnProperty p(*file_, *names_, *imports_, *exports_);
        const std::uint64_t consumed = file_->Tell() - at_;
        // The property must be moved: a copy forgets its struct name, and the fetch test asks for
        // it. The result also outlives the file and tables, which the next Load() replaces.
        return {std::move(p), consumed};
    }
    // No marker is added here, so the file ends exactly where the case's bytes end.
    std::string ErrorReading(const std::string& bytes) {
        Load(bytes);
        return ErrorOf([&] { CUnProperty p(*file_, *names_, *imports_, *exports_); });
    }

private:
    void Load(const std::string& bytes) {
        // Built anew on each call, so names registered since the last one are in the table.
        std::string package = b_.Build();
        at_ = package.size();
        file_ = Open(package + bytes);
        // The tables are read from the file just opened, so it has to be replaced first.
        names_ = std::make_unique<CUnNameTable>(*file_);
        imports_ = std::make_unique<CUnImportTable>(*file_);
        exports_ = std::make_unique<CUnExportTable>(*file_);
        // Building the tables moves the file position, so going back to the property must be the
        // last step.
        file_->Seek(static_cast<dword_t>(at_));
    }

    PackageBuilder b_{69};
    std::uint64_t at_ = 0;
    std::unique_ptr<CUnFile> file_;
    std::unique_ptr<CUnNameTable> names_;
    std::unique_ptr<CUnImportTable> imports_;
    std::unique_ptr<CUnExportTable> exports_;
};

std::string Hex(const CUnProperty& p) {
    std::string out;
    // Runs over the bytes held, not the size stated in the tag. The two can differ: a tag may
    // state 0x1234 while its int value has 4 bytes.
    for (dword_t i = 0; i < p.GetLength(); ++i) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", p.GetData()[i]);
        out += h;
    }
    return out;
}

}  // namespace

TEST(UnProperty, ReadsEveryTypeByItsOwnRules) {
    PropertyReader r;
    const std::int32_t prop = r.Name("Prop");
    struct Case {
        // The constructor lets a case leave out the byte count, which then means that everything
        // in bytes is consumed.
        Case(const char* w, std::string b, byte_t t, dword_t s, byte_t f, byte_t i, std::string v,
             std::optional<std::uint64_t> c = std::nullopt)
            : what(w), bytes(std::move(b)), type(t), size(s), arrayFlag(f), arrayIndex(i), value(std::move(v)),
              consumed(c) {}
        const char* what;
        // The stored order is name index, info byte, size bytes if any, struct name for type 10,
        // array index if any, then the value. The scale case shows size before struct name, the
        // rotator case struct name before array index.
        std::string bytes;
        // The low four bits of the info byte: 0x22 is type 2, 0x5D is type 13.
        byte_t type;
        // Bits 4 to 6 of the info byte choose it. In these cases code 0 means 1 byte, 2 means 4
        // and 3 means 12, while 5, 6 and 7 announce a size stored in one, two or four bytes. 0x62
        // 34 12 is therefore type 2 with size 0x1234.
        dword_t size;
        // Bit 7 of the info byte says that an array index follows, with two exceptions. For a bool
        // the bit is the value, so 0xD3 gives 01 and a clear flag. For type 9 the flag is set but
        // no index is read.
        byte_t arrayFlag, arrayIndex;
        // Values are held in a fixed little-endian form, not as in the file: the object reference
        // -3 takes one byte there and is kept as FDFFFFFF.
        std::string value;                      // hex
        // Needed where bytes are left unread. A str of length -6 stops after info byte, size byte
        // and length, so it takes name.size() + 3 and keeps only the length.
        std::optional<std::uint64_t> consumed;  // default: all of bytes
    };
    const std::string name = CompactIndex(prop);
    // Struct values are stored field by field. A pointregion takes 1 + 4 + 1 bytes of the file
    // here, but its index is widened to 4, so 9 bytes are kept.
    const Case cases[] = {
        {"none ends the tag", CompactIndex(r.Name("None")) + "\x22", 0, 0, 0, 0, "", 1},
        {"none in other case", CompactIndex(r.Name("nOnE")) + "\x22", 0, 0, 0, 0, "", 1},
        {"int", name + "\x22" + Le32(0x11223344), 2, 4, 0, 0, "44332211"},
        {"int with array index", name + "\xA2\x03" + Le32(7), 2, 4, 1, 3, "07000000"},
        // Two-byte array index: the low 8 bits of B0 + 256 * (B1 & 0x3F) are kept.
        {"byte with two-byte array index", name + "\x81" + std::string("\x81\x00", 2) + "\x09", 1, 1, 1, 129, "09"},
        {"float with four-byte array index", name + "\xA4" + std::string("\x85\x40\x00\x00", 4) + LeFloat(2), 4, 4,
         1, 0x85, "00000040"},
        {"bool false, size byte", name + std::string("\x53\x00", 2), 3, 0, 0, 0, "00"},
        {"bool true", name + std::string("\xD3\x00", 2), 3, 0, 0, 0, "01"},
        {"float", name + "\x24" + LeFloat(1.5f), 4, 4, 0, 0, "0000C03F"},
        {"object", name + "\x05" + CompactIndex(-3), 5, 1, 0, 0, "FDFFFFFF"},
        {"name", name + "\x06" + CompactIndex(2), 6, 1, 0, 0, "02000000"},
        {"string", name + "\x57\x04" + std::string("abc\0", 4), 7, 4, 0, 0, "61626300"},
        {"array: count only, no array index", name + "\x89" + CompactIndex(70), 9, 1, 1, 0, "46000000"},
        {"str", name + "\x5D\x07" + CompactIndex(6) + std::string("abcde\0", 6), 13, 7, 0, 0, "616263646500"},
        {"str of negative length", name + "\x5D\x07" + CompactIndex(-6) + "abcde", 13, 7, 0, 0, "FAFFFFFF",
         name.size() + 3},
        {"no handler for type 0", name + std::string("\x00Z", 2), 0, 1, 0, 0, "", name.size() + 1},
        {"16-bit size", name + "\x62\x34\x12" + Le32(1), 2, 0x1234, 0, 0, "01000000"},
        {"32-bit size", name + "\x72\x78\x56\x34\x12" + Le32(1), 2, 0x12345678, 0, 0, "01000000"},
        {"color", name + "\x2A" + CompactIndex(r.Name("Color")) + "\x01\x02\x03\x04", 10, 4, 0, 0, "01020304"},
        {"vector", name + "\x3A" + CompactIndex(r.Name("Vector")) + LeFloat(1) + LeFloat(2) + LeFloat(3), 10, 12, 0,
         0, "0000803F0000004000004040"},
        {"rotator with array index", name + "\xBA" + CompactIndex(r.Name("Rotator")) + "\x02" + Le32(1) + Le32(2) +
                                         Le32(3),
         10, 12, 1, 2, "010000000200000003000000"},
        {"scale", name + "\x5A\x11" + CompactIndex(r.Name("Scale")) + LeFloat(1) + LeFloat(1) + LeFloat(1) + Le32(9) +
                      "\x07",
         10, 17, 0, 0, "0000803F0000803F0000803F0900000007"},
        {"pointregion", name + "\x5A\x09" + CompactIndex(r.Name("PointRegion")) + CompactIndex(-2) + Le32(5) + "\x01",
         10, 9, 0, 0, "FEFFFFFF0500000001"},
    };
    for (const Case& c : cases) {
        auto [p, consumed] = r.Read(c.bytes);
        EXPECT_EQ(p.GetType(), c.type) << c.what;
        EXPECT_EQ(p.GetSize(), c.size) << c.what;
        EXPECT_EQ(p.GetArrayFlag(), c.arrayFlag) << c.what;
        EXPECT_EQ(p.GetArrayIndex(), c.arrayIndex) << c.what;
        EXPECT_EQ(Hex(p), c.value) << c.what;
        EXPECT_EQ(consumed, c.consumed.value_or(c.bytes.size())) << c.what;
    }
}

TEST(UnProperty, FetchesValuesBackInStoredOrder) {
    PropertyReader r;
    const std::string name = CompactIndex(r.Name("Prop"));
    auto [vector, n] = r.Read(name + "\x3A" + CompactIndex(r.Name("Vector")) + LeFloat(1) + LeFloat(-2) + LeFloat(3));
    EXPECT_EQ(vector.GetStructNameIndex(), r.Name("Vector"));
    EXPECT_EQ(vector.FetchFloat(), 1.0f);
    EXPECT_EQ(vector.FetchFloat(), -2.0f);
    EXPECT_EQ(vector.FetchFloat(), 3.0f);
    // All 12 bytes are used up, so a further fetch gives 0 and does not fail.
    EXPECT_EQ(vector.FetchFloat(), 0.0f);

    auto [value, m] = r.Read(name + "\x22" + Le32(0xAABBCCDD));
    // The value is held as DD CC BB AA. The word takes DD CC and gives 0xCCDD, the next byte is
    // 0xBB, and AA alone is too short for another word.
    EXPECT_EQ(value.FetchWord(), 0xCCDD);
    EXPECT_EQ(value.FetchByte(), 0xBB);
    EXPECT_EQ(value.FetchWord(), 0);  // one byte left: the cursor goes to the end
    EXPECT_EQ(value.FetchByte(), 0);
    // Only the cursor moves; the bytes stay, so the whole dword can be fetched again.
    value.Rewind();
    EXPECT_EQ(value.FetchDword(), 0xAABBCCDDu);
    EXPECT_EQ(value.FetchDword(), 0u);

    // A copy keeps the tag and value, starts at the beginning, and knows no struct.
    vector.FetchFloat();
    // The source's cursor stands at the end here, so a copied cursor would make the next fetch
    // give 0 instead of 1.
    CUnProperty copy = vector;
    EXPECT_EQ(copy.FetchFloat(), 1.0f);
    EXPECT_EQ(copy.GetStructNameIndex(), 0);
    EXPECT_EQ(copy.GetType(), vector.GetType());
    EXPECT_EQ(copy.GetLength(), 12u);
    // A property that holds no value has no buffer, so callers must go by GetLength() before they
    // use the pointer.
    EXPECT_EQ(CUnProperty().GetData(), nullptr);
}

TEST(UnProperty, FailuresNameThePropertyAndTheHandler) {
    PropertyReader r;
    const std::string name = CompactIndex(r.Name("Prop"));
    const std::string none = CompactIndex(r.Name("None"));
    struct Case {
        std::string bytes;
        std::string error;
    };
    // The unsupported-type message prints these as hex without leading zeros, so 0x01 appears as 1
    // and 0xAB as ab.
    const std::string sixteen = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\xAB\xFF";
    // The dump of an unknown type needs 16 bytes. With type 15 only two are left, so the read
    // error replaces the "Unsupported property" message.
    const Case cases[] = {
        {name + "\x08" + sixteen,
         "CUnProperty::CUnProperty : Prop : Unsupported property : Prop [1] type 8\n"
         "Following 16 bytes:1 2 3 4 5 6 7 8 9 a b c d e ab ff \n"},
        {name + "\x0F\x01\x02",
         "CUnProperty::CUnProperty : Prop : CUnFile::ReadByte : CUnFile::ReadRawData : pkg : "
         "Not enough data (wanted 1 bytes)"},
        {name + "\x3A" + CompactIndex(r.Name("Other")) + std::string(12, '\0'),
         "CUnProperty::CUnProperty : Prop : CUnProperty::SetStructProperty : Unsupported property structure : Other"},
        {name + "\x22\x01\x02",
         "CUnProperty::CUnProperty : Prop : CUnProperty::SetIntProperty : CUnFile::ReadDword : "
         "CUnFile::ReadRawData : pkg : Not enough data (wanted 4 bytes)"},
        {name + "\xD7\x01" "abc",
         "CUnProperty::CUnProperty : Prop : CUnProperty::SetStringProperty : Array : CUnFile::ReadByte : "
         "CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)"},
        // A length that the file cannot hold fails before any space is taken.
        {name + "\x5D\x07" + CompactIndex(0x7FFFFFFF) + "abc",
         "CUnProperty::CUnProperty : Prop : CUnProperty::SetStringProperty : Plain : "
         "CUnProperty::Store(CunFile, aLen) : CUnFile::ReadRawData : pkg : Not enough data (wanted 2147483647 bytes)"},
        {name + "\x3A" + CompactIndex(r.Name("Vector")) + LeFloat(1),
         "CUnProperty::CUnProperty : Prop : CUnProperty::SetStructProperty : CUnFile::ReadFloat : "
         "CUnFile::ReadRawData : pkg : Not enough data (wanted 4 bytes)"},
        // Reading the name itself failed: the name of index 0.
        {"\x40",
         "CUnProperty::CUnProperty : None : CUnFile::ReadIndex : CUnFile::ReadByte : CUnFile::ReadRawData : pkg : "
         "Not enough data (wanted 1 bytes)"},
        {name, "CUnProperty::CUnProperty : Prop : CUnFile::ReadByte : CUnFile::ReadRawData : pkg : "
               "Not enough data (wanted 1 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(r.ErrorReading(c.bytes), c.error);
    // The none name ends the list by itself: no info byte is read, so a file that stops right
    // after it is no error.
    EXPECT_EQ(r.ErrorReading(none), "(no error)");
}

TEST(UnProperty, AddSpaceRefusesImpossibleSizesAndKeepsTheValue) {
    CUnProperty p;
    // The casts here and below choose the overload, and with it the number of bytes appended: 4
    // for a dword, 1 for a byte.
    p.Store(static_cast<dword_t>(0x01020304));
    // The refusal must come before the buffer is touched; the next two lines check that the 4
    // bytes are still there and readable.
    EXPECT_EQ(ErrorOf([&] { p.AddSpace(0x7FFFFFFF); }), "CUnProperty::AddSpace : len=2147483647 : Out of memory");
    EXPECT_EQ(p.GetLength(), 4u);
    EXPECT_EQ(p.FetchDword(), 0x01020304u);
    // Storing appends at the end of the value, whatever the fetch cursor has done, so the dword
    // just fetched stays in front.
    p.Store(true);
    p.Store(static_cast<byte_t>(9));
    p.Store(2.0f);
    EXPECT_EQ(Hex(p), "04030201" "01" "09" "00000040");
}
