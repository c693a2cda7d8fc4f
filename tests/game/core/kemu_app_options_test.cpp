/*
 * Feeds command lines to KemuAppArgs::Parse and checks the outcome, exit status, message and
 * options that come back. Most tests are tables with one command line per row, and the longer
 * lists of refused lines go through a shared helper that looks for a fragment of the message.
 * Parsing an empty list gives the baseline for an option that was not asked for. The tests for
 * file options build real files, folders and a FIFO in a temporary folder, because those refusals
 * depend on what is on disk.
 */
#include "game/core/kemu_app_options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <span>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kemu {
namespace {

struct Refused {
  std::vector<std::string> args;
  // A fragment of the expected message, so the text around it can change without breaking the row.
  const char* says;
};

// Each command line is an error (status 2) whose message holds `says`.
void ExpectRefused(std::span<const Refused> cases) {
  for (const Refused& c : cases) {
    // The EXPECT checks do not stop the loop, so the trace is what tells which row failed.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const KemuAppArgs a = KemuAppArgs::Parse(c.args);
    EXPECT_EQ(a.outcome, KemuAppArgs::Outcome::Error);
    EXPECT_EQ(a.exitCode(), 2);
    EXPECT_NE(a.message.find(c.says), std::string::npos) << a.message;
  }
}

TEST(KemuAppArgsTest, ParsesFlagsAndRejectsBadOnes) {
  using O = KemuAppArgs::Outcome;
  struct Case {
    std::vector<std::string> args;
    O outcome;
    // Compared for Run rows alone; in the other rows -1 is a filler. For a Run row, -1 is also the
    // value when --frames is absent, which keeps it apart from an explicit 0.
    long long frames;
    const char* dataDir;
    const char* says;
  };
  const Case cases[] = {
      {{}, O::Run, -1, "", ""},
      {{"--frames", "120", "--data-dir", "/tmp/k"}, O::Run, 120, "/tmp/k", ""},
      {{"--frames", "0"}, O::Run, 0, "", ""},
      {{"--help"}, O::Help, -1, "", "usage: kemu"},
      {{"--frames"}, O::Error, -1, "", "option '--frames' needs a value"},
      {{"--frames", "-3"}, O::Error, -1, "", "got '-3'"},
      {{"--frames", "12x"}, O::Error, -1, "", "got '12x'"},
      {{"--data-dir", ""}, O::Error, -1, "", "--data-dir needs a folder"},
      {{"--fast"}, O::Error, -1, "", "unknown option '--fast'"},
      {{"--track"}, O::Error, -1, "", "option '--track' needs a value"},
      {{"--track-speed", "0.5"}, O::Error, -1, "", "got '0.5'"},
      {{"--track-speed", "fast"}, O::Error, -1, "", "got 'fast'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const KemuAppArgs a = KemuAppArgs::Parse(c.args);
    EXPECT_EQ(a.outcome, c.outcome);
    // Help shares status 0 with Run; an error gives 2.
    EXPECT_EQ(a.exitCode(), c.outcome == O::Error ? 2 : 0);
    // A refused or help command line makes no promise about its options, so they are checked for
    // Run alone.
    if (c.outcome == O::Run) {
      EXPECT_EQ(a.options.frames, c.frames);
      EXPECT_EQ(a.options.dataDir, c.dataDir);
    }
    EXPECT_NE(a.message.find(c.says), std::string::npos) << a.message;
  }
}

// A pasted 10 MB value or one with terminal escapes still gives one short line.
TEST(KemuAppArgsTest, BadValuesAreQuotedCutShortAndEscaped) {
  // 10u << 20 is 10,485,760 sevens. The x added below makes the value invalid, yet it lies far
  // past the 80 characters that are quoted, so the expected line shows sevens and an ellipsis.
  const std::string huge(10u << 20, '7');
  const KemuAppArgs big = KemuAppArgs::Parse({"--frames", huge + "x"});
  ASSERT_EQ(big.outcome, KemuAppArgs::Outcome::Error);
  // Without a newline, find gives npos and substr takes the whole message, so a message of one
  // line is compared just as well.
  const std::string firstLine = big.message.substr(0, big.message.find('\n'));
  EXPECT_EQ(firstLine,
            "kemu: --frames needs a whole number of frames, 0 or more (got '" + std::string(80, '7') + "...').");

  // The value holds a real newline, an escape byte and a byte above 127. The doubled backslashes
  // in the expected text mean that the message must spell them out as visible characters: \n for
  // the newline and two hex digits for the others.
  const KemuAppArgs escaped = KemuAppArgs::Parse({"--track-speed", "2\n\x1b[2J\xfb"});
  EXPECT_NE(escaped.message.find("(got '2\\n\\x1b[2J\\xfb')."), std::string::npos) << escaped.message;
  const KemuAppArgs option = KemuAppArgs::Parse({"--" + huge});
  // A message with no newline fails here too, since npos is far larger than 120.
  EXPECT_LT(option.message.find('\n'), 120u) << "unknown options are cut short too";
}

TEST(KemuAppArgsTest, TrackAndOffline) {
  // --offline takes no value, so the --track after it must be read as an option of its own.
  const KemuAppArgs a = KemuAppArgs::Parse({"--offline", "--track", "walk.csv", "--track-speed", "4"});
  ASSERT_EQ(a.outcome, KemuAppArgs::Outcome::Run);
  EXPECT_TRUE(a.options.offline);
  EXPECT_EQ(a.options.trackPath, "walk.csv");
  EXPECT_DOUBLE_EQ(a.options.trackSpeed, 4.0);
  EXPECT_FALSE(KemuAppArgs::Parse({}).options.offline);
}

TEST(KemuAppArgsTest, LowMemoryAtTakesPositiveSeconds) {
  // -1 lies outside the accepted range, which starts above 0, so it cannot be confused with a
  // requested time.
  EXPECT_EQ(KemuAppArgs::Parse({}).options.lowMemoryAt, -1) << "never, unless asked";
  const KemuAppArgs ok = KemuAppArgs::Parse({"--low-memory-at", "30", "--frames", "5"});
  ASSERT_EQ(ok.outcome, KemuAppArgs::Outcome::Run) << ok.message;
  EXPECT_DOUBLE_EQ(ok.options.lowMemoryAt, 30.0);
  EXPECT_DOUBLE_EQ(KemuAppArgs::Parse({"--low-memory-at", "0.25"}).options.lowMemoryAt, 0.25);
  // The values inf and nan need their own rows: common number parsers such as strtod accept both,
  // and nan makes every ordered comparison false, so a plain "not above 0" test would let it
  // through.
  const Refused refused[] = {
      {{"--low-memory-at"}, "option '--low-memory-at' needs a value"},
      {{"--low-memory-at", "soon"}, "--low-memory-at needs a number of seconds above 0 (got 'soon')"},
      {{"--low-memory-at", "30s"}, "(got '30s')"},
      {{"--low-memory-at", ""}, "(got '')"},
      {{"--low-memory-at", "0"}, "(got '0')"},
      {{"--low-memory-at", "-5"}, "(got '-5')"},
      {{"--low-memory-at", "inf"}, "(got 'inf')"},
      {{"--low-memory-at", "nan"}, "(got 'nan')"},
  };
  ExpectRefused(refused);
  EXPECT_NE(std::string(KemuAppArgs::Usage()).find("--low-memory-at S"), std::string::npos);
}

TEST(KemuAppArgsTest, AudioWav) {
  test::TempFolder folder;
  // The file is not created here: a missing file is accepted as long as its folder exists. The
  // last refused row shows the other side, where the folder is missing too.
  const std::string file = folder / "mezcla.wav";
  const KemuAppArgs ok = KemuAppArgs::Parse({"--audio-wav", file});
  ASSERT_EQ(ok.outcome, KemuAppArgs::Outcome::Run) << ok.message;
  EXPECT_EQ(ok.options.audioWav, file);
  // A bare name has no folder part to check and is kept as typed, not turned into a full path.
  EXPECT_EQ(KemuAppArgs::Parse({"--audio-wav", "mezcla.wav"}).options.audioWav, "mezcla.wav") << "beside the program";
  EXPECT_TRUE(KemuAppArgs::Parse({}).options.audioWav.empty());
  const Refused refused[] = {
      {{"--audio-wav"}, "option '--audio-wav' needs a value"},
      {{"--audio-wav", ""}, "--audio-wav needs a file name"},
      {{"--audio-wav", folder.path()}, "is a folder, not a file"},
      {{"--audio-wav", folder / "no/existe.wav"}, "its folder does not exist"},
  };
  ExpectRefused(refused);
}

TEST(KemuAppArgsTest, BackendCaFileAndLogin) {
  test::TempFolder folder;
  // KEMU_SOURCE_DIR must be a string literal set by the build; the certificate is read from the
  // source tree, so the test does not depend on the working directory.
  const std::string pem = std::string(KEMU_SOURCE_DIR) + "/tests/support/fixtures/loopback_cert.pem";
  test::WriteFile(folder / "not_pem.txt", "hello");
  // A plain blocking open of a FIFO for reading waits until a writer appears, and none does here.
  // The refusal must therefore come from the file type, or the test would hang.
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const KemuAppArgs ok = KemuAppArgs::Parse(
      {"--backend", "https://api.example.org:8443/", "--ca-file", pem, "--login", "nina@example.org"});
  ASSERT_EQ(ok.outcome, KemuAppArgs::Outcome::Run) << ok.message;
  // The address is kept as given, with its final slash. That lone slash is accepted, while /api in
  // the table below is refused.
  EXPECT_EQ(ok.options.backend, "https://api.example.org:8443/");
  EXPECT_EQ(ok.options.caFile, pem);
  EXPECT_EQ(ok.options.loginEmail, "nina@example.org");

  // The two port rows lie on either side of the valid range 1 to 65535. The folder, the FIFO and
  // the text file fail at different checks, so each has its own wording.
  const Refused refused[] = {
      {{"--backend", "http://api.example.org"}, "must start with https://"},
      {{"--backend", "https://"}, "has no host"},
      {{"--backend", "https://api.example.org/api"}, "nothing after the host and port"},
      {{"--backend", "https://api.example.org?x=1"}, "nothing after the host and port"},
      {{"--backend", "https://user:pw@api.example.org"}, "user name or password"},
      {{"--backend", "https://api.example.org:0"}, "port"},
      {{"--backend", "https://api.example.org:99999"}, "port"},
      {{"--backend", "https://api..example.org"}, "empty label"},
      {{"--backend", "https://api example.org"}, "only letters"},
      {{"--backend"}, "needs a value"},
      {{"--ca-file", folder / "missing.pem"}, "No such file"},
      {{"--ca-file", folder.path()}, "is a directory"},
      {{"--ca-file", fifo}, "not a regular file"},
      {{"--ca-file", folder / "not_pem.txt"}, "holds no PEM certificate"},
      {{"--ca-file", ""}, "needs a file name"},
      {{"--login", "nina"}, "needs an e-mail address"},
      {{"--login", "@example.org"}, "needs an e-mail address"},
      {{"--login", "nina@localhost"}, "needs an e-mail address"},
      {{"--login", "ni na@example.org"}, "needs an e-mail address"},
      {{"--login", "a@b@example.org"}, "needs an e-mail address"},
      {{"--password", "secret"}, "unknown option '--password'"},
  };
  ExpectRefused(refused);
  EXPECT_NE(std::string(KemuAppArgs::Usage()).find("KEMU_PASSWORD"), std::string::npos)
      << "the usage says where the password comes from";
}

}  // namespace
}  // namespace kemu
