#include "engine/render/texture_memory.h"

namespace engine {
namespace {
std::int64_t liveBytes = 0;
}

std::int64_t TextureMemory::LiveBytes() { return liveBytes; }
void TextureMemory::Add(std::int64_t deltaBytes) { liveBytes += deltaBytes; }

}  // namespace engine
