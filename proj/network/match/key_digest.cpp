// Key digest hashing and the key digest message's builder and parser.
#include "proj/network/match/key_digest.h"

#include <sodium.h>

#include "proj/network/p2p/le_bytes.h"

namespace Sample {

BattlerDigest DigestWords(std::uint16_t start, std::uint16_t consumed, int battler,
                          const std::uint16_t* words) {
    // Never more than the header and 16 words.
    std::uint8_t bytes[5 + 2 * kDigestWindowFrames];
    Net::LeWriter w(bytes, sizeof bytes);
    w.U16(start);
    w.U16(consumed);
    w.U8(static_cast<std::uint8_t>(battler));
    for (int i = 0; i < kDigestWindowFrames; ++i) {
        if (consumed & (1u << i)) {
            w.U16(words[i]);
        }
    }
    BattlerDigest out{};
    // The hash picks no implementation of its own and needs no sodium_init.
    crypto_generichash(out.data(), out.size(), bytes, w.Size(), nullptr, 0);
    return out;
}

std::size_t BuildKeyDigestMessage(const KeyDigestMessage& m, std::uint8_t* out,
                                  std::size_t capacity) {
    if (m.count < 1 || m.count > kMaxDigestWindows || m.sub > kDigestBattleEnded) {
        return 0;
    }
    const std::size_t length = 4 + static_cast<std::size_t>(m.count) * kDigestWindowBytes;
    Net::LeWriter w(out, capacity);
    w.U16(static_cast<std::uint16_t>(length));
    w.U8(kKeyDigestCategory);
    w.U8(m.sub);
    for (int i = 0; i < m.count; ++i) {
        const KeyDigestWindow& window = m.windows[i];
        w.U16(window.start);
        w.U16(window.consumed);
        for (const BattlerDigest& d : window.digests) {
            w.Bytes(d.data(), d.size());
        }
    }
    return w.Ok() && w.Size() == length ? length : 0;
}

bool ParseKeyDigestMessage(const std::uint8_t* data, std::size_t size, KeyDigestMessage& out) {
    if (data == nullptr || size < 4) {
        return false;
    }
    const std::size_t length = Net::LeU16At(data);
    if (length < 4 || length > size || data[2] != kKeyDigestCategory ||
        data[3] > kDigestBattleEnded || (length - 4) % kDigestWindowBytes != 0) {
        return false;
    }
    const std::size_t count = (length - 4) / kDigestWindowBytes;
    if (count < 1 || count > kMaxDigestWindows) {
        return false;
    }
    KeyDigestMessage m;
    m.sub = data[3];
    m.count = static_cast<int>(count);
    Net::LeReader r(data + 4, length - 4);
    for (int i = 0; i < m.count; ++i) {
        KeyDigestWindow& window = m.windows[i];
        window.start = r.U16();
        window.consumed = r.U16();
        for (BattlerDigest& d : window.digests) {
            r.Bytes(d.data(), d.size());
        }
        if (window.start % kDigestWindowFrames != 0 || window.consumed == 0) {
            return false;
        }
    }
    if (!r.Ok()) {
        return false;
    }
    out = m;
    return true;
}

}  // namespace Sample
