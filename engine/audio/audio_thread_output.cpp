#include "engine/audio/audio_thread_output.h"

#include <chrono>

namespace engine {

AudioThreadOutput::AudioThreadOutput(bool manual, double bufferSeconds, AudioRenderFn render)
    : manual_(manual), bufferSeconds_(bufferSeconds), render_(std::move(render)) {
  thread_ = std::thread([this] { manual_ ? RunManual() : RunPaced(); });
}

AudioThreadOutput::~AudioThreadOutput() { Close(); }

void AudioThreadOutput::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  done_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool AudioThreadOutput::RenderBuffers(std::size_t buffers) {
  if (!manual_) return false;
  std::unique_lock lock(mutex_);
  if (closing_) return false;
  requested_ += buffers;
  wake_.notify_one();
  done_.wait(lock, [this] { return requested_ == 0 || closing_; });
  return requested_ == 0;
}

void AudioThreadOutput::RunManual() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return requested_ > 0 || closing_; });
    if (closing_) return;
    // The asking thread waits on done_, so rendering without the lock races with nobody.
    lock.unlock();
    render_();
    lock.lock();
    if (--requested_ == 0) done_.notify_all();
  }
}

void AudioThreadOutput::RunPaced() {
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bufferSeconds_));
  auto due = Clock::now();
  std::unique_lock lock(mutex_);
  while (!closing_) {
    lock.unlock();
    render_();
    lock.lock();
    due += step;
    // After a long stall (a suspended machine) the pace starts afresh instead of catching up in a burst.
    if (Clock::now() - due > 20 * step) due = Clock::now();
    wake_.wait_until(lock, due, [this] { return closing_; });
  }
}

}  // namespace engine
