// A member registered by hand in a test's directory, at sockets of the
// test's own, so that the test writes its datagrams (genuine, forged or
// foreign) and its requests to a room's owner.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_redis.h"
#include "platform/online/redis/online_udp.h"
#include "tests/platform/online/redis/redis_fixture.h"

namespace redis_test {

namespace po = platform::online;

struct HandMember {
    static constexpr std::uint32_t kEpoch = 1234;
    const std::uint64_t id;
    const po::KeyPair keys = po::new_key_pair();
    po::UdpLink home, intruder;
    std::unique_ptr<po::Directory> directory;

    explicit HandMember(const RedisServer& redis, std::uint32_t account = 2)
        : id(po::individual_id(account)), directory(redis.Client()) {
        std::string error;
        EXPECT_TRUE(home.open(po::Endpoint{0x7f000001, 0}, &error)) << error;
        EXPECT_TRUE(intruder.open(po::Endpoint{0x7f000001, 0}, &error)) << error;
        EXPECT_EQ(
            po::Directory::PresenceResult::registered,
            directory->register_presence(id, home.local(), kEpoch, keys.public_key, "Peer", 10000));
    }
    // What this member codes its datagrams to `to` with.
    po::DatagramKey KeyFor(po::NetworkedBackend& to) const {
        po::PairKeys pair;
        EXPECT_TRUE(po::derive_pair_keys(id, keys, to.own_id(), to.public_key(), &pair));
        return pair.tx;
    }
    void Send(po::NetworkedBackend& to, po::UdpLink& from, std::uint32_t epoch,
              std::uint32_t sequence, const std::string& text) {
        Send(to, from, epoch, sequence, text, KeyFor(to));
    }
    void Send(po::NetworkedBackend& to, po::UdpLink& from, std::uint32_t epoch,
              std::uint32_t sequence, const std::string& text, const po::DatagramKey& with,
              bool control = false) {
        std::uint8_t datagram[po::kMaxDatagramSize];
        const std::size_t n =
            po::encode_datagram({id, epoch, sequence, control}, {to.own_id(), to.epoch()}, with,
                                text.data(), std::uint32_t(text.size()), datagram, sizeof datagram);
        ASSERT_TRUE(from.send(to.endpoint(), datagram, n));
    }
    // Asks `owner` to admit this member to its room, as a member's program
    // does, with datagram number `sequence` (later ones must be higher).
    void Knock(po::NetworkedBackend& owner, std::uint64_t lobby, std::uint32_t sequence,
               po::ControlKind kind = po::ControlKind::join) {
        const auto message = po::encode_control({kind, lobby});
        Send(owner, home, kEpoch, sequence,
             std::string(reinterpret_cast<const char*>(message.data()), message.size()),
             KeyFor(owner), true);
    }
};

}  // namespace redis_test
