// The model file reader: walks the part chain with 64-bit offsets, checks
// each range against the file size by division (no product can overflow),
// and copies arrays out with memcpy so no unaligned pointer is ever cast.
// Oddities it can read around (short per-vertex arrays, triangles naming
// vertices the part lacks, records that overlap) are written down as notes
// instead of refused; what the format allows (an array or animation count
// of 0 or less, per-vertex arrays longer than the vertices, a record size
// short of its arrays) is read as it stands, without a note.
#include "qzware/scene/model/qz_model_bin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace QZW {

namespace {

// [SECTION] Bounded access
class Image {
public:
    Image(const std::uint8_t* data, std::size_t size)
        : data(data), size(data != nullptr ? size : 0) {}

    // True when `count` elements of `elementSize` bytes from `offset` lie
    // inside the file.
    bool Fits(std::uint64_t offset, std::uint64_t count, std::uint64_t elementSize) const {
        if (offset > size) {
            return false;
        }
        return elementSize == 0 || count <= (size - offset) / elementSize;
    }

    // Readers of fields already known to fit.
    std::uint32_t U32(std::uint64_t offset) const {
        std::uint8_t b[4];
        std::memcpy(b, data + offset, 4);
        return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
               (std::uint32_t(b[3]) << 24);
    }
    std::int32_t I32(std::uint64_t offset) const { return std::int32_t(U32(offset)); }
    float F32(std::uint64_t offset) const {
        const std::uint32_t bits = U32(offset);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    Vector3 Vec3(std::uint64_t offset) const {
        return Vector3(F32(offset), F32(offset + 4), F32(offset + 8));
    }
    Matrix Mat(std::uint64_t offset) const {
        Matrix m;
        for (int i = 0; i < 16; ++i) {
            m.m[i] = F32(offset + std::uint64_t(i) * 4);
        }
        return m;
    }
    // The zero-terminated text of a fixed field; a field without a zero
    // yields all of its bytes.
    std::string Name(std::uint64_t offset, std::size_t width) const {
        const char* p = reinterpret_cast<const char*>(data + offset);
        return std::string(p, strnlen(p, width));
    }
    template <class T>
    void CopyArray(std::uint64_t offset, std::size_t count, std::vector<T>& out) const {
        out.resize(count);
        if (count > 0) {
            std::memcpy(out.data(), data + offset, count * sizeof(T));
        }
    }
    // Little-endian u16 values.
    void CopyU16(std::uint64_t offset, std::size_t count, std::vector<std::uint16_t>& out) const {
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = data + offset + i * 2;
            out[i] = std::uint16_t(p[0] | (p[1] << 8));
        }
    }
    void CopyF32(std::uint64_t offset, std::size_t count, std::vector<float>& out) const {
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = F32(offset + i * 4);
        }
    }

    const std::uint8_t* data;
    std::size_t size;
};

// Why the file is refused; empty while it is not. Made from a reason as it
// is returned (a literal, a composed text, or nullptr for none).
class Fault {
public:
    Fault(const char* why = nullptr) : reason(why != nullptr ? why : "") {}
    Fault(std::string why) : reason(std::move(why)) {}
    explicit operator bool() const { return !reason.empty(); }
    const std::string& Reason() const { return reason; }

private:
    std::string reason;
};

// The element sizes of the arrays that follow a part header, in file order.
constexpr std::uint64_t kPositionSize = 12;
constexpr std::uint64_t kColourSize = 4;
constexpr std::uint64_t kNormalSize = 12;
constexpr std::uint64_t kUvSize = 8;
constexpr std::uint64_t kIndexSize = 2;

static_assert(sizeof(Vector3) == kPositionSize && sizeof(Vector2) == kUvSize &&
                  sizeof(Color) == kColourSize,
              "the engine's vertex types mirror the file's elements");

// [SECTION] The walk's state
// Entries copied out of the whole file: tables may lie anywhere in it and be
// shared by many parts, so the total is bounded to keep a small file from
// growing into a huge allocation (every table's own bytes, plus room for
// parts sharing tables).
constexpr std::uint64_t kSharedEntryAllowance = 65536;

// Records whose size is smaller than their arrays overlap the next record,
// so the same bytes can be copied out again and again; the headers and
// arrays the walk copies are bounded to twice the file (a file whose records
// do not overlap copies it at most once).
constexpr std::uint64_t kRecordCopiesPerFile = 2;

struct Walk {
    std::uint64_t entriesLeft = 0;
    std::uint64_t recordBytesLeft = 0;
    std::vector<std::string>* notes = nullptr;

    void Note(std::string line) { notes->push_back(std::move(line)); }
};

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// An animation or bone count below 0 counts none, as a counted loop reads it.
std::uint64_t CountOrNone(std::int32_t count) {
    return count >= 0 ? std::uint64_t(count) : 0;
}

// [SECTION] Animation entries
// `stride` matrices per frame: 1 for a mesh animation, the file's bone count
// for a skin. The entry table and the frame matrices only need to lie
// inside the file (matrices are read in place). An entry of no frames is
// kept (its name is found) but names no matrix.
Fault ReadAnimTable(const Image& img, std::uint32_t tableOffset, std::int32_t storedCount,
                    std::uint64_t stride, const std::string& kind, const std::string& label,
                    Walk& walk, std::vector<QzModelAnim>& out) {
    const std::uint64_t count = CountOrNone(storedCount);
    if (!img.Fits(tableOffset, count, kQzModelAnimEntrySize)) {
        return "animation table outside the file";
    }
    if (count > walk.entriesLeft) {
        return "more animation entries than the file can hold";
    }
    walk.entriesLeft -= count;
    out.clear();
    out.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t e = tableOffset + i * kQzModelAnimEntrySize;
        QzModelAnim anim;
        anim.name = img.Name(e + 4, kQzModelShortNameSize);
        anim.frames = img.I32(e + 20);
        anim.matrices = img.U32(e + 28);
        if (anim.frames < 1) {
            walk.Note(label + ": " + kind + " " + Quoted(anim.name) + " has " +
                      std::to_string(anim.frames) + " frames and shows none");
            anim.frames = 0;
        } else if (stride > 0 &&
                   (!img.Fits(anim.matrices, std::uint64_t(anim.frames), kQzModelMatrixSize) ||
                    std::uint64_t(anim.frames) >
                        (img.size - anim.matrices) / kQzModelMatrixSize / stride)) {
            // frames x stride matrices, checked without forming the product.
            return "frame matrices outside the file";
        }
        out.push_back(std::move(anim));
    }
    return nullptr;
}

// [SECTION] Chunks
// The bytes of one chunk, as its size field gives them.
struct ChunkRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// `kind` names the chunk ("mesh-animation chunk") in a refusal.
Fault ReadChunkSize(const Image& img, std::uint64_t at, std::size_t headerSize, const char* kind,
                    const std::string& label, std::uint64_t& chunkSize) {
    if (!img.Fits(at, 1, headerSize)) {
        return "chunk header outside the file";
    }
    chunkSize = img.U32(at);
    // The next record would start inside this chunk's own header.
    if (chunkSize < headerSize) {
        return label + ": " + kind + " size " + std::to_string(chunkSize) +
               " is smaller than its " + std::to_string(headerSize) + "-byte header";
    }
    if (!img.Fits(at, 1, chunkSize)) {
        return "chunk size outside the file";
    }
    return nullptr;
}

Fault ReadMeshAnim(const Image& img, const ChunkRange& chunk, const std::string& label, Walk& walk,
                   QzModelMeshAnim& out) {
    const std::uint64_t at = chunk.begin;
    out.chunkOffset = at;
    return ReadAnimTable(img, img.U32(at + 12), img.I32(at + 4), 1, "mesh animation", label, walk,
                         out.anims);
}

Fault ReadSkin(const Image& img, const ChunkRange& chunk, std::uint64_t vertexCount,
               const std::string& label, Walk& walk, QzModelSkin& out) {
    const std::uint64_t at = chunk.begin;
    out.chunkOffset = at;
    const std::int32_t animCount = img.I32(at + 4);
    const std::uint64_t boneCount = CountOrNone(img.I32(at + 8));
    const std::uint32_t indexOffset = img.U32(at + 12);
    const std::uint32_t weightOffset = img.U32(at + 16);
    const std::uint32_t boneOffset = img.U32(at + 20);
    const std::uint32_t animOffset = img.U32(at + 24);
    const std::uint64_t influences = vertexCount * 4;
    if (!img.Fits(indexOffset, influences, 2)) {
        return "bone indices outside the file";
    }
    if (!img.Fits(weightOffset, influences, 4)) {
        return "weights outside the file";
    }
    if (!img.Fits(boneOffset, boneCount, kQzModelBoneEntrySize)) {
        return "bone table outside the file";
    }
    out.bonesPerFrame = std::int32_t(boneCount);
    const std::uint64_t kept = std::min<std::uint64_t>(boneCount, kQzModelMaxBones);
    out.bones.clear();
    for (std::uint64_t b = 0; b < kept; ++b) {
        const std::uint64_t e = boneOffset + b * kQzModelBoneEntrySize;
        out.bones.push_back(QzMeshBone{img.Name(e, kQzModelShortNameSize), img.Mat(e + 16)});
    }
    img.CopyU16(indexOffset, std::size_t(influences), out.boneIndices);
    img.CopyF32(weightOffset, std::size_t(influences), out.weights);
    return ReadAnimTable(img, animOffset, animCount, boneCount, "skin animation", label, walk,
                         out.anims);
}

// [SECTION] Part records
// A part array's count: one of 0 or less is an array that takes no room,
// as the format has it.
std::uint64_t ArrayCount(std::int32_t count) {
    return count > 0 ? std::uint64_t(count) : 0;
}

// A per-vertex array as the mesh takes it: one element a vertex. Elements
// past the vertex count are left unread, as the format has it; missing ones
// take `fill`, which is noted. `what` names the elements in a note
// ("colours").
template <class T>
void CopyPerVertex(const Image& img, std::uint64_t offset, std::uint64_t count,
                   std::uint64_t vertices, const T& fill, const char* what, const char* rest,
                   const std::string& label, Walk& walk, std::vector<T>& out) {
    out.clear();
    if (count == 0) {
        return;
    }
    if (count < vertices) {
        walk.Note(label + ": " + std::to_string(count) + " " + what + " for " +
                  std::to_string(vertices) + " vertices, " + rest);
    }
    if (vertices == 0) {
        return;
    }
    img.CopyArray(offset, std::size_t(std::min(count, vertices)), out);
    out.resize(std::size_t(vertices), fill);
}

// Copies the part's indices, leaving out every triangle (three indices in
// order; a short last group counts as one) that names a vertex past the
// part's: the rest of the part, its place in the file's order included,
// stays as the file has it.
void CopyTriangles(const Image& img, std::uint64_t offset, std::uint64_t count,
                   std::uint64_t vertices, const std::string& label, Walk& walk,
                   QzModelPart& part) {
    std::vector<std::uint16_t> all;
    img.CopyU16(offset, std::size_t(count), all);
    part.indices.clear();
    part.indices.reserve(all.size());
    std::size_t leftOut = 0;
    std::uint16_t firstBad = 0;
    for (std::size_t t = 0; t < all.size(); t += 3) {
        const std::size_t end = std::min(t + 3, all.size());
        const auto bad =
            std::find_if(all.begin() + std::ptrdiff_t(t), all.begin() + std::ptrdiff_t(end),
                         [&](std::uint16_t i) { return i >= vertices; });
        if (bad == all.begin() + std::ptrdiff_t(end)) {
            part.indices.insert(part.indices.end(), all.begin() + std::ptrdiff_t(t),
                                all.begin() + std::ptrdiff_t(end));
        } else if (leftOut++ == 0) {
            firstBad = *bad;
        }
    }
    part.trianglesLeftOut = std::int32_t(leftOut);
    if (leftOut > 0) {
        const std::size_t triangles = (all.size() + 2) / 3;
        walk.Note(label + ": " + std::to_string(leftOut) + " of " + std::to_string(triangles) +
                  " triangles left out, naming vertices past its " + std::to_string(vertices) +
                  " (first: index " + std::to_string(firstBad) + ")");
    }
}

enum class PartOutcome { kKeep, kStop };

// Reads the record at `at` into `part` and sets `next` to where the next
// record starts (after the record's arrays and its tag's chunks). kStop
// ends the walk where the records overlap past the copy bound.
Fault ReadPart(const Image& img, std::uint64_t at, const std::string& number, Walk& walk,
               QzModelPart& part, PartOutcome& outcome, std::uint64_t& next) {
    outcome = PartOutcome::kKeep;
    if (!img.Fits(at, 1, kQzModelPartHeaderSize)) {
        return "part header outside the file";
    }
    const std::uint64_t recordSize = img.U32(at);
    part.recordOffset = at;
    part.tag = img.U32(at + 4);
    part.position = img.Vec3(at + 8);
    part.rotation = img.Vec3(at + 20);
    part.scale = img.Vec3(at + 32);
    part.materialName = img.Name(at + 64, kQzModelMaterialNameSize);
    const std::string label = "part " + number + " (" + Quoted(part.materialName) + ")";
    std::uint64_t counts[5];
    for (int s = 0; s < 5; ++s) {
        counts[s] = ArrayCount(img.I32(at + 44 + std::uint64_t(s) * 4));
    }
    // Every array as its count says; the sum of five products of 31-bit
    // counts and small sizes cannot overflow 64 bits.
    const std::uint64_t sizes[5] = {kPositionSize, kColourSize, kNormalSize, kUvSize, kIndexSize};
    std::uint64_t offsets[5];
    std::uint64_t cursor = kQzModelPartHeaderSize;
    for (int s = 0; s < 5; ++s) {
        offsets[s] = at + cursor;
        cursor += counts[s] * sizes[s];
    }
    if (!img.Fits(at, 1, cursor)) {
        return "part arrays outside the file";
    }
    if (!img.Fits(at, 1, recordSize)) {
        return "part record outside the file";
    }
    if (cursor > walk.recordBytesLeft) {
        outcome = PartOutcome::kStop;
        return nullptr;
    }
    walk.recordBytesLeft -= cursor;

    const std::uint64_t vertices = counts[0];
    part.vertexCount = std::int32_t(vertices);
    img.CopyArray(offsets[0], std::size_t(vertices), part.positions);
    // Colours and texture coordinates are read per vertex; normals are
    // never read, so their count only places the arrays after them.
    CopyPerVertex(img, offsets[1], counts[1], vertices, Color(255, 255, 255, 255), "colours",
                  "the rest white", label, walk, part.colours);
    CopyPerVertex(img, offsets[3], counts[3], vertices, Vector2(0.0f, 0.0f), "texture coordinates",
                  "the rest (0, 0)", label, walk, part.uvs);
    CopyTriangles(img, offsets[4], counts[4], vertices, label, walk, part);

    std::uint64_t end = at + recordSize;
    if (QzModelTagHasMeshAnim(part.tag)) {
        std::uint64_t chunkSize = 0;
        if (Fault f = ReadChunkSize(img, end, kQzModelMeshAnimHeaderSize, "mesh-animation chunk",
                                    label, chunkSize)) {
            return f;
        }
        part.meshAnim.emplace();
        if (Fault f = ReadMeshAnim(img, {end, end + chunkSize}, label, walk, *part.meshAnim)) {
            return f;
        }
        end += chunkSize;
    }
    if (QzModelTagHasSkin(part.tag)) {
        std::uint64_t chunkSize = 0;
        if (Fault f =
                ReadChunkSize(img, end, kQzModelSkinHeaderSize, "skin chunk", label, chunkSize)) {
            return f;
        }
        part.skin.emplace();
        if (Fault f = ReadSkin(img, {end, end + chunkSize}, vertices, label, walk, *part.skin)) {
            return f;
        }
        end += chunkSize;
    }
    next = end;
    return nullptr;
}

Fault ReadAll(const Image& img, QzModelFile& out) {
    if (!img.Fits(0, 1, kQzModelHeaderSize)) {
        return "file shorter than its header";
    }
    const std::int32_t count = img.I32(4);
    std::uint64_t at = img.U32(0);
    Walk walk;
    walk.entriesLeft = img.size / kQzModelAnimEntrySize + kSharedEntryAllowance;
    walk.recordBytesLeft = std::uint64_t(img.size) * kRecordCopiesPerFile;
    walk.notes = &out.notes;
    const std::string of = " of " + std::to_string(count);
    for (std::int32_t i = 0; i < count; ++i) {
        QzModelPart part;
        PartOutcome outcome = PartOutcome::kKeep;
        std::uint64_t next = 0;
        if (Fault f = ReadPart(img, at, std::to_string(i + 1) + of, walk, part, outcome, next)) {
            return f;
        }
        if (outcome == PartOutcome::kStop) {
            walk.Note("parts " + std::to_string(i + 1) + " to " + std::to_string(count) +
                      " skipped: their records overlap the ones before past twice the file");
            break;
        }
        out.parts.push_back(std::move(part));
        at = next;
    }
    return nullptr;
}

}  // namespace

bool QzModelTagHasMeshAnim(std::uint32_t tag) {
    return tag == kQzModelTagMeshAnim || tag == kQzModelTagMeshAnimSkin;
}

bool QzModelTagHasSkin(std::uint32_t tag) {
    return tag == kQzModelTagSkin || tag == kQzModelTagMeshAnimSkin;
}

bool QzReadModelBin(const std::uint8_t* image, std::size_t size, QzModelFile& out,
                    std::string* error) {
    out.parts.clear();
    out.notes.clear();
    const Fault fault = ReadAll(Image(image, size), out);
    if (fault) {
        out.parts.clear();
        out.notes.clear();
    }
    if (error != nullptr) {
        *error = fault.Reason();
    }
    return !fault;
}

Matrix QzModelFrameMatrix(const std::uint8_t* image, std::size_t size, const QzModelAnim& anim,
                          std::int32_t frame, std::int32_t stride, std::int32_t bone) {
    const Image img(image, size);
    if (anim.frames < 1 || stride < 1 || bone < 0 || bone >= stride) {
        return Matrix();
    }
    const std::int32_t f = frame < 0 ? 0 : (frame >= anim.frames ? anim.frames - 1 : frame);
    const std::uint64_t slot = std::uint64_t(f) * std::uint64_t(stride) + std::uint64_t(bone);
    const std::uint64_t offset = std::uint64_t(anim.matrices) + slot * kQzModelMatrixSize;
    if (!img.Fits(offset, 1, kQzModelMatrixSize)) {
        return Matrix();
    }
    return img.Mat(offset);
}

const QzModelAnim* QzFindModelAnim(const std::vector<QzModelAnim>& anims, const std::string& name) {
    for (const QzModelAnim& anim : anims) {
        if (anim.name == name) {
            return &anim;
        }
    }
    return nullptr;
}

}  // namespace QZW
