// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/uz/UzStages.h"

#include <divsufsort.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "foundation/Error.h"
#include "foundation/Text.h"

namespace {

// Bytes of a run written out as they are. From the fifth equal byte on, a length byte must follow,
// even for a run of exactly five, since the decoder cannot tell otherwise whether one is there.
constexpr std::size_t kRleLead = 5;
// The length is stored in one byte, so a longer run is split: 260 equal bytes become five of them,
// 255, five more, 5.
constexpr std::size_t kRleMaxRun = 255;
// Three 32-bit little-endian numbers before each block: its size n, the row called first and the
// row called last. The n + 1 row bytes follow.
constexpr std::size_t kBwtHeader = 12;
// The pieces a stage passes on.
constexpr std::size_t kPiece = 1 << 16;

void PutI32(UzBytes& out, std::uint32_t value) {
    unsigned char bytes[4];
    HostToLe32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

[[noreturn]] void Corrupt(const char* what) {
    throw CError(what);
}

void CheckLimit(std::size_t size, std::size_t limit) {
    if (size > limit) Corrupt("Decoded data larger than allowed");
}

}  // namespace

// --- RLE -------------------------------------------------------------------

UzBytes UzRleEncode(UzView in) {
    // A run of 5 gives 6 bytes: the most any input grows.
    const std::size_t n = in.size();
    // Sized for the worst case up front, so the loop can write through a raw pointer without
    // checking for space. The resize at the end cuts it to what was written.
    UzBytes out(n + n / 5 + 1);
    unsigned char* dst = out.data();
    const unsigned char* src = in.data();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = src[i];
        const std::size_t end = std::min(n, i + kRleMaxRun);
        std::size_t j = i + 1;
        while (j < end && src[j] == b) ++j;
        const std::size_t run = j - i;
        if (run < kRleLead) {
            std::memset(dst, b, run);
            dst += run;
        } else {
            // The length byte holds the whole run, the five literal bytes included: seven times
            // 'a' is written as "aaaaa" and 7.
            std::memset(dst, b, kRleLead);
            dst[kRleLead] = static_cast<unsigned char>(run);
            dst += kRleLead + 1;
        }
        i = j;
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return out;
}

CUzRleDecoder::CUzRleDecoder(std::size_t limit, CUzStage& next) : limit_(limit), next_(next) {
    out_.reserve(kPiece);
}

// Appends count copies of b, handing on a piece whenever out_ is full. out_ is never left full, so
// each turn of the loop makes progress. total_ never passes limit_, so the subtraction in the
// check cannot wrap, and a run that is too long is refused before any of it is written.
void CUzRleDecoder::Emit(unsigned char b, std::size_t count) {
    if (count > limit_ - total_) Corrupt("Decoded data larger than allowed");
    total_ += count;
    while (count > 0) {
        const std::size_t n = std::min(kPiece - out_.size(), count);
        out_.insert(out_.end(), n, b);
        count -= n;
        if (out_.size() == kPiece) {
            next_.Put(out_.data(), out_.size());
            out_.clear();
        }
    }
}

// The run state lives in members, so the input may be cut anywhere, even between the fifth equal
// byte and its length.
void CUzRleDecoder::Put(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = data[i];
        if (lengthNext_) {
            lengthNext_ = false;
            if (b < kRleLead) Corrupt("Run length out of range");
            // Five bytes of the run have already gone out as literals, so only the rest is added:
            // a length of 7 adds two, a length of 5 none.
            Emit(static_cast<unsigned char>(prev_), b - kRleLead);
            // prev_ stays, but counting starts anew: if the same byte follows, it begins the next
            // part of a split run and needs five again before another length.
            count_ = 0;
            continue;
        }
        // Quick path for a single byte. It applies only while the byte neither fills the piece nor
        // passes the limit; Emit handles both of those cases.
        if (out_.size() + 1 < kPiece && total_ < limit_) {
            out_.push_back(b);
            ++total_;
        } else {
            Emit(b, 1);
        }
        if (b != prev_) {
            prev_ = b;
            count_ = 1;
            continue;
        }
        if (++count_ >= kRleLead) lengthNext_ = true;
    }
}

void CUzRleDecoder::End() {
    // Input that stops right after five equal bytes is cut short, because the encoder never leaves
    // out the length.
    if (lengthNext_) Corrupt("Run length missing");
    if (!out_.empty()) next_.Put(out_.data(), out_.size());
    out_.clear();
    next_.End();
}

namespace {

// Runs one decoder over input held in memory. It fits stages built from a limit and a next stage;
// End must come after the last Put, since a stage may still hold output or find its input
// incomplete.
template <class Stage>
UzBytes RunStage(UzView in, std::size_t limit) {
    CUzCollectStage out;
    Stage stage(limit, out);
    stage.Put(in.data(), in.size());
    stage.End();
    return std::move(out.bytes);
}

}  // namespace

UzBytes UzRleDecode(UzView in, std::size_t limit) {
    return RunStage<CUzRleDecoder>(in, limit);
}

UzSource UzViewSource(UzView in) {
    // The position is kept inside the returned function, so each call goes on where the last one
    // stopped. A result of 0 means the end, which is how the Huffman reader takes it.
    return [in, pos = std::size_t{0}](unsigned char* data, std::size_t size) mutable {
        const std::size_t n = std::min(size, in.size() - pos);
        if (n) std::memcpy(data, in.data() + pos, n);
        pos += n;
        return n;
    };
}

// --- BWT -------------------------------------------------------------------

UzBytes UzBwtEncode(UzView in, std::size_t blockSize, const UzCheckpoint& checkpoint) {
    if (blockSize == 0 || blockSize > kUzBlockSize) throw CError("UzBwtEncode", "Block size out of range");
    UzBytes out;
    // Each block adds 13 bytes to its data: the 12 of the header and one row more than it has
    // bytes.
    out.reserve(in.size() + (in.size() / blockSize + 1) * (kBwtHeader + 1));
    const std::size_t maxBlock = std::min(blockSize, in.size());
    std::vector<unsigned char> flipped(maxBlock);
    std::vector<saidx_t> order(maxBlock);
    for (std::size_t start = 0; start < in.size(); start += blockSize) {
        if (checkpoint) checkpoint();
        const std::size_t n = std::min(blockSize, in.size() - start);
        const unsigned char* block = in.data() + start;
        // The games' order (end marker above every byte) is the common
        // order (end of text lowest) of the complemented bytes, reversed.
        for (std::size_t i = 0; i < n; ++i) flipped[i] = static_cast<unsigned char>(255 - block[i]);
        if (divsufsort(flipped.data(), order.data(), static_cast<saidx_t>(n)) != 0)
            throw CError("UzBwtEncode", "Out of memory");
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        PutI32(out, static_cast<std::uint32_t>(n));
        // Kept as an offset, not a pointer, because out may move when it grows. The two indices
        // are only known after the rows are built, so zeros hold their place until then.
        const std::size_t header = out.size();
        PutI32(out, 0);
        PutI32(out, 0);
        const std::size_t base = out.size();
        out.resize(base + n + 1);
        unsigned char* rows = out.data() + base;
        for (std::size_t row = 0; row < n; ++row) {
            // Row number row holds the suffix starting at p, and the byte stored for it is the one
            // before p. Reading order from its end undoes the reversal that complementing the
            // bytes caused.
            const auto p = static_cast<std::size_t>(order[n - 1 - row]);
            if (p == 0) {
                // The whole block has no byte before it. The row gets block[0] as a filler, and
                // last tells the decoder to treat this row as the end marker. For "ab" the rows
                // are a, a, b with first 1 and last 0.
                last = static_cast<std::uint32_t>(row);
                rows[row] = block[0];
            } else {
                if (p == 1) first = static_cast<std::uint32_t>(row);
                rows[row] = block[p - 1];
            }
        }
        // The empty suffix (the marker alone) sorts last.
        rows[n] = block[n - 1];
        // first is the row of the suffix at 1. In a block of one byte that is the empty suffix,
        // which the loop does not visit; it sits in row 1.
        if (n == 1) first = 1;
        HostToLe32(out.data() + header, first);
        HostToLe32(out.data() + header + 4, last);
    }
    return out;
}

CUzBwtDecoder::CUzBwtDecoder(std::size_t limit, CUzStage& next) : limit_(limit), next_(next) {}

// Checks a complete header before anything is allocated for its block. The indices may equal n, as
// there are n + 1 rows. Setting want_ to a nonzero value switches Put from collecting the header
// to collecting rows.
void CUzBwtDecoder::Header() {
    const std::uint32_t n = LeToHost32(header_.data());
    first_ = LeToHost32(header_.data() + 4);
    last_ = LeToHost32(header_.data() + 8);
    if (n == 0 || n > kUzBlockSize) Corrupt("Block size out of range");
    if (first_ > n || last_ > n) Corrupt("Block index out of range");
    CheckLimit(total_ + n, limit_);
    want_ = std::size_t{n} + 1;
    rows_.clear();
    rows_.reserve(want_);
}

// Collects a header, then the rows of its block, over as many calls as it takes, and decodes the
// block once its last row is there. One call may also hold several blocks.
void CUzBwtDecoder::Put(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        if (want_ == 0) {
            const std::size_t take = std::min(size, kBwtHeader - header_.size());
            header_.insert(header_.end(), data, data + take);
            data += take;
            size -= take;
            if (header_.size() == kBwtHeader) Header();
            continue;
        }
        const std::size_t take = std::min(size, want_ - rows_.size());
        rows_.insert(rows_.end(), data, data + take);
        data += take;
        size -= take;
        if (rows_.size() < want_) continue;

        const auto n = static_cast<std::uint32_t>(want_ - 1);
        const unsigned char* rows = rows_.data();
        // Rows sorted by their first symbol: bytes, then the end marker
        // (symbol 256, the row of suffix 0's predecessor) last.
        std::array<std::uint32_t, 257> start{};
        // Counts how often each symbol occurs. The row last_ is left out because its byte is a
        // filler; it counts as symbol 256 instead.
        for (std::uint32_t r = 0; r <= n; ++r)
            if (r != last_) ++start[rows[r]];
        ++start[256];
        std::uint32_t sum = 0;
        // Turns the counts into the first sorted position of each symbol. For the rows a, a, b
        // with last 0, 'a' starts at 0, 'b' at 1 and the marker at 2.
        for (auto& s : start) {
            const std::uint32_t c = s;
            s = sum;
            sum += c;
        }
        // next[row of suffix p] = row of suffix p+1.
        next_rows_.assign(std::size_t{n} + 1, 0);
        // Rows with the same symbol keep their order, which is what makes the links right. Each
        // slot from 0 to n is filled exactly once, so following the links stays within the block
        // even when the data is corrupt.
        for (std::uint32_t r = 0; r <= n; ++r) next_rows_[start[r == last_ ? 256 : rows[r]]++] = r;
        // The link from the whole block leads to the suffix at 1, which is the row the header
        // calls first. A mismatch means that the header and the rows do not belong together.
        if (next_rows_[last_] != first_) Corrupt("Block index out of range");
        std::uint32_t r = last_;
        out_.resize(n);
        for (std::uint32_t j = 0; j < n; ++j) {
            // The step comes before the read, so the filler in row last_ is not the first byte
            // out. For "ab" the links are 1, 2, 0: from row 0 to row 1 gives 'a', then row 2 gives
            // 'b'.
            r = next_rows_[r];
            out_[j] = rows[r];
        }
        total_ += n;
        want_ = 0;
        header_.clear();
        next_.Put(out_.data(), out_.size());
    }
}

// The input may end only between blocks, with neither rows nor part of a header waiting.
void CUzBwtDecoder::End() {
    if (want_ != 0) Corrupt("Block truncated");
    if (!header_.empty()) Corrupt("Block header truncated");
    next_.End();
}

UzBytes UzBwtDecode(UzView in, std::size_t limit) {
    return RunStage<CUzBwtDecoder>(in, limit);
}

// --- MTF -------------------------------------------------------------------

void UzMtfEncode(std::span<unsigned char> data) {
    // Each byte is replaced in place by its position in a list of all 256 values, and its value
    // then moves to the front. Starting from 0, 1, 2 and so on, the bytes 1, 1, 0 become 1, 0, 1.
    std::array<unsigned char, 256> list;
    for (int i = 0; i < 256; ++i) list[i] = static_cast<unsigned char>(i);
    for (auto& b : data) {
        const unsigned char value = b;
        if (list[0] == value) {
            b = 0;
            continue;
        }
        // Most indices are small after the BWT: shift those by hand.
        std::size_t index = 1;
        // carry holds the value pushed out of the slot before, so the search and the shift happen
        // in one pass.
        unsigned char carry = list[0];
        while (index < 16 && list[index] != value) std::swap(carry, list[index++]);
        if (index == 16) {
            // The first 16 slots are already shifted and carry holds what slot 15 had. The list
            // contains every byte value once, so memchr always finds this one among the other 240.
            const auto* at = static_cast<const unsigned char*>(std::memchr(list.data() + 16, value, 240));
            const auto far = static_cast<std::size_t>(at - list.data());
            std::memmove(list.data() + 17, list.data() + 16, far - 16);
            list[16] = carry;
            index = far;
        } else {
            list[index] = carry;
        }
        list[0] = value;
        b = static_cast<unsigned char>(index);
    }
}

namespace {

// Undoes UzMtfEncode in place and leaves list as the next piece needs it. An index is a byte and
// the list has 256 entries, so no input can reach outside it.
void MtfDecode(unsigned char* list, std::span<unsigned char> data) {
    for (auto& b : data) {
        const std::size_t index = b;
        const unsigned char value = list[index];
        if (index < 16) {
            for (std::size_t k = index; k > 0; --k) list[k] = list[k - 1];
        } else {
            std::memmove(list + 1, list, index);
        }
        list[0] = value;
        b = value;
    }
}

}  // namespace

void UzMtfDecode(std::span<unsigned char> data) {
    std::array<unsigned char, 256> list;
    for (int i = 0; i < 256; ++i) list[i] = static_cast<unsigned char>(i);
    MtfDecode(list.data(), data);
}

// The list is set up once per stream and not per Put: the encoder never resets it, so pieces must
// carry on from the order the previous one left.
CUzMtfDecoder::CUzMtfDecoder(CUzStage& next) : next_(next) {
    for (int i = 0; i < 256; ++i) list_[i] = static_cast<unsigned char>(i);
}

void CUzMtfDecoder::Put(const unsigned char* data, std::size_t size) {
    out_.assign(data, data + size);
    MtfDecode(list_, out_);
    next_.Put(out_.data(), out_.size());
}

// --- Huffman ---------------------------------------------------------------

namespace {

struct SHuffNode {
    std::uint64_t count = 0;
    int child[2] = {-1, -1};
    int value = -1;  // a leaf's byte; -1 for an inner node
};

// Packs bits into bytes, lowest bit first. Writing a 1 and then the eight bits of 0x41 puts out
// 0x83 and keeps one bit, a 0, for the next byte.
class CBitWriter {
public:
    explicit CBitWriter(UzBytes& out) : out_(out) {}

    // Up to 57 bits at a time.
    void Put(std::uint64_t bits, unsigned count) {
        // At most 7 bits wait between calls, so 57 more just fit in 64. Bits above count must be
        // zero, or they would mix with those of later calls.
        acc_ |= bits << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<unsigned char>(acc_));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void Flush() {
        if (used_ > 0) out_.push_back(static_cast<unsigned char>(acc_));
        acc_ = 0;
        used_ = 0;
    }

private:
    UzBytes& out_;
    std::uint64_t acc_ = 0;
    unsigned used_ = 0;
};

// Reads bits in the order CBitWriter wrote them. acc_ holds used_ unread bits, the next one lowest
// and zeros above them; buffer_ from pos_ to end_ holds the bytes not yet moved there. The source
// is kept by reference and must outlive the reader.
class CBitReader {
public:
    explicit CBitReader(const UzSource& source) : source_(source), buffer_(kPiece) {}

    // Whether count (<= 32) more bits are there.
    bool Has(unsigned count) {
        if (used_ < count) Fill();
        return used_ >= count;
    }
    // The next count (<= 32) bits without taking them; missing bits read 0.
    std::uint32_t Peek(unsigned count) {
        if (used_ < count) Fill();
        return static_cast<std::uint32_t>(acc_ & ((std::uint64_t{1} << count) - 1));
    }
    void Skip(unsigned count) {
        // Peek and Has load what they can, so after one of them too few bits means that the data
        // has ended. Peek itself does not fail, which lets a lookup run past the last bit; the
        // error comes here when such bits are really used.
        if (count > used_) Corrupt("Compressed data truncated");
        acc_ >>= count;
        used_ -= count;
    }
    unsigned Bit() {
        const unsigned bit = Peek(1);
        Skip(1);
        return bit;
    }

private:
    void Fill() {
        // Refilling while fewer than 8 bytes are left keeps the fast path below usable until the
        // source is nearly empty.
        if (end_ - pos_ < 8 && !ended_) Refill();
        if (used_ <= 56 && end_ - pos_ >= 8) {
            std::uint64_t word = 0;
            for (int k = 7; k >= 0; --k) word = (word << 8) | buffer_[pos_ + static_cast<std::size_t>(k)];
            acc_ |= word << used_;
            // Only whole bytes count as taken. With 5 bits waiting, 7 bytes are added for 61 bits;
            // the 3 bits of the eighth byte that also fitted are masked off and loaded again next
            // time.
            const unsigned take = (63 - used_) / 8;
            pos_ += take;
            used_ += take * 8;
            acc_ &= used_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << used_) - 1;
            return;
        }
        while (used_ <= 56 && pos_ < end_) {
            acc_ |= std::uint64_t{buffer_[pos_++]} << used_;
            used_ += 8;
        }
    }
    // Moves the unread bytes to the front and fills up behind them. A source may give less than
    // asked for, so only a result of 0 ends the stream.
    void Refill() {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        while (end_ < buffer_.size()) {
            const std::size_t got = source_(buffer_.data() + end_, buffer_.size() - end_);
            if (got == 0) {
                ended_ = true;
                break;
            }
            end_ += got;
        }
    }

    const UzSource& source_;
    UzBytes buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    std::uint64_t acc_ = 0;
    unsigned used_ = 0;
};

// Codes of the leaves: bits in the order they are written.
struct SHuffCode {
    std::vector<unsigned char> path;  // one 0/1 per level
    std::uint64_t bits = 0;           // the first 57 levels
};

// Writes the tree from the root down, child 0 before child 1: a 1 bit for an inner node, a 0 bit
// and eight bits of value for a leaf. UzHuffmanDecode rebuilds it from this order alone. The path
// to each leaf, 0 or 1 per level, becomes its code.
void WriteTree(const std::vector<SHuffNode>& nodes, int root, CBitWriter& bits,
               std::array<SHuffCode, 256>& codes) {
    struct SStep {
        int node;
        std::vector<unsigned char> path;
    };
    std::vector<SStep> stack{{root, {}}};
    while (!stack.empty()) {
        SStep step = std::move(stack.back());
        stack.pop_back();
        const SHuffNode& node = nodes[step.node];
        if (node.value >= 0) {
            bits.Put(0, 1);
            bits.Put(static_cast<std::uint64_t>(node.value), 8);
            SHuffCode& code = codes[node.value];
            code.path = std::move(step.path);
            code.bits = 0;
            for (std::size_t i = 0; i < code.path.size() && i < 57; ++i)
                code.bits |= std::uint64_t{code.path[i]} << i;
            continue;
        }
        bits.Put(1, 1);
        std::vector<unsigned char> right = step.path;
        right.push_back(1);
        step.path.push_back(0);
        // Child 1 is pushed first so that child 0 is popped, and written, first.
        stack.push_back({node.child[1], std::move(right)});
        stack.push_back({node.child[0], std::move(step.path)});
    }
}

}  // namespace

UzBytes UzHuffmanEncode(UzView in) {
    UzBytes out;
    out.reserve(in.size() / 2 + 64);
    PutI32(out, static_cast<std::uint32_t>(in.size()));
    if (in.empty()) return out;

    std::array<std::uint64_t, 256> counts{};
    for (unsigned char b : in) ++counts[b];
    std::vector<SHuffNode> nodes;
    nodes.reserve(512);
    std::vector<int> list;
    // Drops the values above the highest byte that occurs. Lower ones that do not occur still get
    // a leaf, which keeps a leaf's index in nodes equal to its byte value.
    int used = 256;
    while (used > 0 && counts[used - 1] == 0) --used;
    for (int i = 0; i < used; ++i) {
        nodes.push_back({counts[i], {-1, -1}, i});
        list.push_back(i);
    }
    // Joins the last two entries until one is left, placing each new node before the first entry
    // with a smaller count. For the bytes 0, 1, 2 with counts 5, 3, 1, the first join is 2 with 1
    // and the codes are 1 for 0, 01 for 1 and 00 for 2. The output depends on this order, ties
    // included.
    while (list.size() > 1) {
        SHuffNode node;
        node.child[0] = list.back();
        list.pop_back();
        node.child[1] = list.back();
        list.pop_back();
        node.count = nodes[node.child[0]].count + nodes[node.child[1]].count;
        nodes.push_back(node);
        const int id = static_cast<int>(nodes.size()) - 1;
        auto at = std::find_if(list.begin(), list.end(), [&](int n) { return nodes[n].count < node.count; });
        list.insert(at, id);
    }

    CBitWriter bits(out);
    std::array<SHuffCode, 256> codes;
    WriteTree(nodes, list.front(), bits, codes);
    for (unsigned char b : in) {
        const SHuffCode& code = codes[b];
        const std::size_t length = code.path.size();
        // SHuffCode::bits holds 57 levels, as many as one Put takes. A very uneven tree can be
        // deeper, and such codes go out bit by bit from the path.
        if (length <= 57) {
            bits.Put(code.bits, static_cast<unsigned>(length));
        } else {
            for (unsigned char bit : code.path) bits.Put(bit, 1);
        }
    }
    bits.Flush();
    return out;
}

void UzHuffmanDecode(const UzSource& source, std::size_t limit, CUzStage& next) {
    unsigned char head[4];
    std::size_t got = 0;
    while (got < sizeof head) {
        const std::size_t n = source(head + got, sizeof head - got);
        if (n == 0) Corrupt("Compressed data truncated");
        got += n;
    }
    const std::uint32_t total = LeToHost32(head);
    // The loops below produce exactly total bytes, so this one check holds for the whole output.
    CheckLimit(total, limit);
    if (total == 0) return next.End();
    // The reader fetches ahead in large pieces, so from here on the source must not be read
    // directly.
    CBitReader bits(source);

    // The tree: at most 256 leaves, read without recursion.
    constexpr std::size_t kMaxNodes = 511;
    std::vector<SHuffNode> nodes;
    std::vector<std::pair<int, int>> open;  // (inner node, child slot to fill)
    do {
        // 256 leaves need 255 inner nodes. The cap also stops data that keeps opening inner nodes,
        // and keeps each index small enough for the 16 bits in SEntry.
        if (nodes.size() >= kMaxNodes) Corrupt("Code tree too large");
        SHuffNode node;
        if (!bits.Has(1)) Corrupt("Compressed data truncated");
        if (bits.Bit() == 0) {
            if (!bits.Has(8)) Corrupt("Compressed data truncated");
            node.value = static_cast<int>(bits.Peek(8));
            bits.Skip(8);
        }
        const int id = static_cast<int>(nodes.size());
        nodes.push_back(node);
        // The node belongs to the innermost inner node that still lacks a child. A parent with
        // both children is removed before the new node is pushed below, or the wrong entry would
        // be popped.
        if (!open.empty()) {
            auto& [parent, slot] = open.back();
            nodes[parent].child[slot] = id;
            if (++slot == 2) open.pop_back();
        }
        if (node.value < 0) open.emplace_back(id, 0);
    } while (!open.empty());

    UzBytes out;
    out.reserve(std::min<std::size_t>(total, kPiece));
    if (nodes[0].value >= 0) {
        // A tree of one leaf: every code is empty.
        for (std::size_t left = total; left > 0;) {
            const std::size_t n = std::min(left, kPiece);
            out.assign(n, static_cast<unsigned char>(nodes[0].value));
            next.Put(out.data(), n);
            left -= n;
        }
        return next.End();
    }

    // Lookup of the next kTableBits bits: a leaf and its code length, or the
    // inner node reached after kTableBits levels.
    constexpr unsigned kTableBits = 11;
    struct SEntry {
        std::int16_t node;
        std::uint8_t length;
    };
    // A code shorter than 11 bits fills every entry that begins with it: one of 2 bits takes 512
    // of the 2048, whatever the other 9 bits are.
    std::vector<SEntry> table(std::size_t{1} << kTableBits);
    for (std::uint32_t pattern = 0; pattern < table.size(); ++pattern) {
        int node = 0;
        unsigned length = 0;
        while (nodes[node].value < 0 && length < kTableBits)
            node = nodes[node].child[(pattern >> length++) & 1];
        table[pattern] = {static_cast<std::int16_t>(node), static_cast<std::uint8_t>(length)};
    }

    for (std::uint32_t i = 0; i < total; ++i) {
        const SEntry entry = table[bits.Peek(kTableBits)];
        // Only the bits of the code are taken, not all those looked at; the rest belong to the
        // next one.
        bits.Skip(entry.length);
        // For a code longer than the table covers, the entry is an inner node, and the walk goes
        // on from there one bit at a time.
        int node = entry.node;
        while (nodes[node].value < 0) node = nodes[node].child[bits.Bit()];
        out.push_back(static_cast<unsigned char>(nodes[node].value));
        if (out.size() == kPiece) {
            next.Put(out.data(), out.size());
            out.clear();
        }
    }
    if (!out.empty()) next.Put(out.data(), out.size());
    next.End();
}

UzBytes UzHuffmanDecode(UzView in, std::size_t limit) {
    CUzCollectStage out;
    UzHuffmanDecode(UzViewSource(in), limit, out);
    return std::move(out.bytes);
}
