// The polled read of one model file, shared by the model that started it and
// the script clones made of that model before it parsed the file: the file
// arrives once and is decoded once (a refusal, or the changes the reader
// made, logged once), and each of them builds parts of its own from the
// decoded file at its own parse step. The read lives while any of them
// waits on it; the last to let go cancels a read still in flight. Game
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "proj/nodes/sq_file_read_ticket.h"
#include "proj/nodes/sq_model_part.h"

namespace QZW {

namespace Win {
class CQzFileManager;
}

// Hands an engine buffer back through the file manager, or straight to the
// engine allocator when the game is shutting down and there is none.
void SqFreeFileBuffer(void* buffer);

// Takes over `buffer` (`size` bytes of a model file; null counts as empty)
// and reads it. Null when the file is refused, which is logged as not
// loaded with the reason; the reader's changes are logged as such.
std::shared_ptr<SqModelImage> SqDecodeModelFile(void* buffer, std::size_t size,
                                                const std::string& path);

class SqModelRead final : public ISqFileReadReceiver {
public:
    // Starts reading `path` (4-byte aligned). Without a file manager nothing
    // is read: the read has arrived, empty, at once.
    SqModelRead(Win::CQzFileManager* files, const std::string& path);
    ~SqModelRead() override;
    SqModelRead(const SqModelRead&) = delete;
    SqModelRead& operator=(const SqModelRead&) = delete;

    // The file manager's request id; -1 when nothing was read.
    std::int32_t RequestId() const { return requestId; }
    bool Arrived() const { return arrived; }
    // After arrival: the decoded file, decoded on the first call; null when
    // the read brought nothing ("missing or cannot be read" is logged) or
    // the file is refused.
    std::shared_ptr<SqModelImage> Decoded();

    void OnFileRead(void* data, std::uint32_t size, std::int32_t status) override;

private:
    std::string path;
    std::uintptr_t ticket = 0;
    std::int32_t requestId = -1;
    bool arrived = false;
    bool decoded = false;
    void* data = nullptr;
    std::uint32_t size = 0;
    std::shared_ptr<SqModelImage> file;
};

}  // namespace QZW
