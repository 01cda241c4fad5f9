// The shared model-file read and the decoding of a model file's buffer.
#include "proj/nodes/sq_model_read.h"

#include <vector>

#include "proj/nodes/sq_material.h"
#include "qzware/common/qz_mem.h"
#include "qzware/scene/interface/iqz_game_manager.h"
#include "qzware/scene/resource/qz_load_report.h"
#include "qzware/win/file/qz_file_manager.h"

namespace QZW {

namespace {

Win::CQzFileManager* Files() {
    IQzGameManager* manager = SqGameManager();
    return manager ? manager->GetFileManager() : nullptr;
}

// A kept model file goes back with its buffer.
void FreeImage(SqModelImage* image) {
    SqFreeFileBuffer(image->buffer);
    delete image;
}

// The reader's notes as one list of changes: the first few, then how many
// more, so a file with thousands of odd parts still makes one readable line.
constexpr std::size_t kNotesShown = 8;

std::string JoinNotes(const std::vector<std::string>& notes) {
    std::string reason;
    for (std::size_t i = 0; i < notes.size() && i < kNotesShown; ++i) {
        reason += (i > 0 ? "; " : "") + notes[i];
    }
    if (notes.size() > kNotesShown) {
        reason += "; and " + std::to_string(notes.size() - kNotesShown) + " more";
    }
    return reason;
}

}  // namespace

void SqFreeFileBuffer(void* buffer) {
    if (buffer == nullptr) {
        return;
    }
    if (Win::CQzFileManager* files = Files()) {
        files->FreeBuffer(buffer);
    } else {
        QzMemFree(buffer);
    }
}

std::shared_ptr<SqModelImage> SqDecodeModelFile(void* buffer, std::size_t size,
                                                const std::string& path) {
    std::shared_ptr<SqModelImage> image(new SqModelImage, &FreeImage);
    image->buffer = buffer;
    image->size = size;
    std::string fault = "no data";
    if (buffer == nullptr || !QzReadModelBin(image->Bytes(), size, image->file, &fault)) {
        QzReportLoadFailure("model", path, "damaged file: " + fault);
        return nullptr;
    }
    // The file loads; what the reader skipped or filled in is said as such.
    if (!image->file.notes.empty()) {
        QzReportLoadChanges("model", path, JoinNotes(image->file.notes));
    }
    return image;
}

SqModelRead::SqModelRead(Win::CQzFileManager* files, const std::string& path) : path(path) {
    const SqFileRead read = SqStartFileRead(files, path, 4, this);
    ticket = read.ticket;
    arrived = read.ticket == 0;
    requestId = read.ticket == 0 ? -1 : std::int32_t(read.requestId);
}

SqModelRead::~SqModelRead() {
    SqCancelFileRead(ticket);
    SqFreeFileBuffer(data);
}

void SqModelRead::OnFileRead(void* readData, std::uint32_t readSize, std::int32_t) {
    ticket = 0;
    SqFreeFileBuffer(data);
    data = readData;
    size = readSize;
    arrived = true;
}

std::shared_ptr<SqModelImage> SqModelRead::Decoded() {
    if (!arrived || decoded) {
        return file;
    }
    decoded = true;
    if (data != nullptr) {
        void* buffer = data;
        data = nullptr;
        file = SqDecodeModelFile(buffer, size, path);
    } else if (requestId >= 0) {
        QzReportLoadFailure("model", path, "the file is missing or cannot be read");
    }
    return file;
}

}  // namespace QZW
