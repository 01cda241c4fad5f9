// A member registered by hand in a test's directory, at sockets of the
// test's own, so that the test writes its datagrams (genuine, forged or
// foreign) and its requests to a room's owner.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/online/online_ids.h"
#include "platform/online/redis/online_control.h"
#include "platform/online/redis/online_datagram.h"
#include "platform/online/redis/online_directory.h"
#include "platform/online/redis/online_keys.h"
#include "platform/online/redis/online_redis.h"
#include "platform/online/redis/online_udp.h"
#include "tests/platform/online/redis/control_answers.h"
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
    // Sends `owner` a request about its room, as a member's program does,
    // with datagram number `sequence` (later ones must be higher).
    void Knock(po::NetworkedBackend& owner, std::uint64_t lobby, std::uint32_t sequence,
               po::ControlKind kind = po::ControlKind::join, std::uint32_t word = 0) {
        const auto message = po::encode_control({kind, lobby, word});
        Send(owner, home, kEpoch, sequence,
             std::string(reinterpret_cast<const char*>(message.data()), message.size()),
             KeyFor(owner), true);
    }
    // The owner's answers to this member's requests that reached its home
    // socket so far.
    std::vector<po::ControlMessage> Answers() { return redis_test::ControlAnswers(home); }
    // Asks `owner` to join its room (datagram `sequence`) and waits for its
    // answer running `frame`: an offer, or a refusal (with its word).
    po::ControlMessage Ask(po::NetworkedBackend& owner, std::uint64_t lobby, std::uint32_t sequence,
                           const std::function<void()>& frame) {
        Knock(owner, lobby, sequence);
        po::ControlMessage answer{po::ControlKind::join, 0, 0};
        RunUntil(
            frame,
            [&] {
                for (const po::ControlMessage& m : Answers()) {
                    if (m.lobby == lobby &&
                        (m.kind == po::ControlKind::offer || m.kind == po::ControlKind::refuse)) {
                        answer = m;
                    }
                }
                return answer.lobby != 0;
            },
            kWaitMs);
        return answer;
    }
    // Joins `owner`'s room as a member's program does: asks (datagram
    // `sequence`) and confirms the offer (datagram `sequence` + 1). The
    // owner's answer: offer when it was confirmed, refuse when the owner
    // refused.
    po::ControlMessage Join(po::NetworkedBackend& owner, std::uint64_t lobby,
                            std::uint32_t sequence, const std::function<void()>& frame) {
        const po::ControlMessage answer = Ask(owner, lobby, sequence, frame);
        if (answer.kind == po::ControlKind::offer) {
            Knock(owner, lobby, sequence + 1, po::ControlKind::confirm, answer.word);
        }
        return answer;
    }
};

}  // namespace redis_test
