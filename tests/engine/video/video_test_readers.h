#pragma once
// Readers and waits for the video player's tests: a file read through a
// reader that fails or stalls after so many bytes, and stepping a manual
// clock while the decoder works at its own pace.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "engine/video/video_clip.h"
#include "engine/video/video_player.h"
#include "tests/support/test_data.h"
#include "tests/support/test_world.h"

namespace engine::video_test {

inline std::string FixturePath() { return kemu::test::TestDataPath("video/paisaje_16x9.mp4"); }

// Holds stalled reads until the test opens it; counts the reads it holds.
class ReadGate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Called by a reader: blocks until the gate opens.
  void Hold() {
    std::unique_lock lock(mutex_);
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // Until a read is held (the worker is inside Read); false after `within`.
  bool WaitUntilHeld(std::chrono::milliseconds within = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return held_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int held_ = 0;
};

// Passes the first `limit` bytes of a file, then fails every read, or, with
// a gate, holds the read until the gate opens and fails it then.
class LimitedReader : public VideoReader {
 public:
  LimitedReader(std::unique_ptr<VideoReader> inner, std::int64_t limit, std::shared_ptr<ReadGate> gate)
      : inner_(std::move(inner)), limit_(limit), gate_(std::move(gate)) {}

  std::int64_t Read(std::span<std::uint8_t> out) override {
    if (at_ >= limit_) {
      if (gate_) gate_->Hold();
      return -1;
    }
    const auto room =
        static_cast<std::size_t>(std::min<std::int64_t>(limit_ - at_, static_cast<std::int64_t>(out.size())));
    const std::int64_t n = inner_->Read(out.first(room));
    if (n > 0) at_ += n;
    return n;
  }
  bool Seek(std::int64_t offset) override {
    if (!inner_->Seek(offset)) return false;
    at_ = offset;
    return true;
  }
  std::int64_t Size() const override { return inner_->Size(); }

 private:
  std::unique_ptr<VideoReader> inner_;
  std::int64_t limit_;
  std::int64_t at_ = 0;
  std::shared_ptr<ReadGate> gate_;
};

// The fixture, probed, whose bytes come through a LimitedReader.
inline std::shared_ptr<const VideoClip> LimitedFixture(std::int64_t limit, std::shared_ptr<ReadGate> gate = nullptr) {
  auto probed = VideoClip::FromFile(FixturePath());
  EXPECT_NE(probed, nullptr);
  VideoClipInfo info = probed ? probed->info() : VideoClipInfo{};
  return VideoClip::WithReader(
      [limit, gate] { return std::make_unique<LimitedReader>(OpenVideoFileReader(FixturePath()), limit, gate); }, info,
      "paisaje_limitado");
}

// Steps frames without moving the clock until `done` holds, waiting on the
// decoder between them; false when it did not hold within a generous cap.
template <typename Pred>
bool StepUntilDecoded(kemu::test::TestWorld& w, const VideoPlayer& player, Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    player.WaitForDecoder(1, std::chrono::milliseconds(200));
    w.Step(0);
  }
  return true;
}

// Counts each event of a player.
struct PlayerEvents {
  int prepared = 0;
  int loops = 0;
  int errors = 0;
  std::string lastError;

  explicit PlayerEvents(VideoPlayer& p) {
    p.prepareCompleted.Subscribe([this](VideoPlayer&) { ++prepared; });
    p.loopPointReached.Subscribe([this](VideoPlayer&) { ++loops; });
    p.errorReceived.Subscribe([this](VideoPlayer&, const std::string& m) {
      ++errors;
      lastError = m;
    });
  }
};

}  // namespace engine::video_test
