#include "engine/render/texture_memory.h"

#include <atomic>

namespace engine {
namespace {
// Atomic: a texture may be made or let go off the main thread.
std::atomic<std::int64_t> liveBytes{0};
}  // namespace

std::int64_t TextureMemory::LiveBytes() { return liveBytes.load(std::memory_order_relaxed); }
void TextureMemory::Add(std::int64_t deltaBytes) { liveBytes.fetch_add(deltaBytes, std::memory_order_relaxed); }

}  // namespace engine
