/*
 * Hashes a byte sequence in one call, with no state kept between calls. Eight 32-bit words start
 * from initialHash, and compress folds each 64-byte block into them in message order, since every
 * block builds on the result of the one before. Whole blocks are read straight from the caller's
 * memory; the remainder is padded in a local buffer. The words are then written out high byte
 * first.
 */
#include "features/app_lock/sha256.h"

#include <array>
#include <cstdint>

namespace pinlock {
namespace {

constexpr std::array<std::uint32_t, 64> roundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> initialHash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must stay within 1 to 31: a shift by 32 is undefined for a 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Updates h in place and reads exactly 64 bytes from block.
void compress(std::array<std::uint32_t, 8>& h, const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    for (int t = 0; t < 16; ++t)
        w[t] = std::uint32_t(block[4 * t]) << 24 | std::uint32_t(block[4 * t + 1]) << 16 |
               std::uint32_t(block[4 * t + 2]) << 8 | std::uint32_t(block[4 * t + 3]);
    // Each new word needs words up to 16 places back, so the schedule must be filled in ascending
    // order. Sums wrap modulo 2^32, as the algorithm requires.
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t sum1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = k + sum1 + choose + roundConstants[t] + w[t];
        const std::uint32_t sum0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = sum0 + majority;
        // The order matters: each variable takes its neighbour's old value before that neighbour
        // is overwritten.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

}  // namespace

QByteArray sha256(QByteArrayView data) {
    std::array<std::uint32_t, 8> h = initialHash;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::uint64_t size = std::uint64_t(data.size());

    std::uint64_t done = 0;
    // Leaves 0 to 63 bytes over. Empty input skips this loop and the tail copy, so its data
    // pointer is never read.
    for (; size - done >= 64; done += 64) compress(h, bytes + done);

    // The tail, a 1 bit, zeros, and the length in bits as a 64-bit big-endian number: one
    // block, or two when the tail leaves fewer than 9 bytes free.
    std::array<unsigned char, 128> last{};
    const std::uint64_t tail = size - done;
    for (std::uint64_t i = 0; i < tail; ++i) last[i] = bytes[done + i];
    last[tail] = 0x80;
    // A tail of 55 gives 64 and fits one block; 56 gives 65 and takes two.
    const std::size_t blocks = tail + 9 <= 64 ? 1 : 2;
    const std::uint64_t bits = size * 8;
    // Fills backwards from the last block's end: for 3 input bytes, bits is 24 and last[63]
    // becomes 0x18.
    for (int i = 0; i < 8; ++i) last[blocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t b = 0; b < blocks; ++b) compress(h, last.data() + 64 * b);

    // The buffer starts uninitialized; the loop writes all 32 bytes.
    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = char(h[i] >> 24);
        digest[4 * i + 1] = char(h[i] >> 16);
        digest[4 * i + 2] = char(h[i] >> 8);
        digest[4 * i + 3] = char(h[i]);
    }
    return digest;
}

}  // namespace pinlock
