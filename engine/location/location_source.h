#pragma once
// The device location service's data and the interface of the sources behind
// it. A source is the provider (a phone's GPS, a recorded track, a test
// script); the LocationService in front of it owns the status machine, the
// time stamps and the once-a-second delivery, so every source behaves alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The permission the location service asks for on a phone.
inline constexpr std::string_view kFineLocationPermission = "android.permission.ACCESS_FINE_LOCATION";

// Status of the device location service:
//   Stopped      --Start, switch on, provider accepts-->   Initializing
//   Stopped      --Start, switch off or provider refuses--> Failed
//   Initializing --first fix-->                             Running
//   Initializing / Running --provider fails-->              Failed
//   Initializing / Running --provider or switch stops it--> Stopped
//   any          --Stop-->                                  Stopped
//   Failed       --Start-->                                 Initializing (as from Stopped)
enum class LocationServiceStatus { Stopped, Initializing, Running, Failed };
const char* ToString(LocationServiceStatus status);

enum class LocationPermissionAnswer { Granted, Denied };

// One delivered reading; the service has one only once a fix arrived.
struct LocationReading {
  double latitude = 0;            // degrees, WGS84
  double longitude = 0;           // degrees, WGS84
  double horizontalAccuracy = 0;  // metres (radius of confidence)
  double timestamp = 0;           // seconds since the Unix epoch, strictly increasing
};

struct LocationStartRequest {
  double desiredAccuracyMeters = 10;  // metres; default 10
  double updateDistanceMeters = 10;   // metres; shorter moves wait for the once-a-second delivery; default 10
};

// A raw position from a source, before the service stamps it.
struct LocationFix {
  double latitude = 0;            // degrees
  double longitude = 0;           // degrees
  double horizontalAccuracy = 5;  // metres; default 5
};

// The engine's time as a source sees it.
struct LocationSourceTime {
  double unscaledSec = 0;  // the engine's unscaled time, seconds since start-up
  std::int64_t frame = 0;  // the frame being stepped
};

// What a source reports from one frame's poll.
struct LocationSourcePoll {
  std::optional<LocationFix> fix;                                         // a new position this frame
  std::vector<std::pair<std::string, LocationPermissionAnswer>> answers;  // permission answers that came in
  bool failed = false;   // the provider failed while initialising or running
  bool stopped = false;  // the platform stopped the provider
};

class LocationSource {
 public:
  virtual ~LocationSource() = default;

  virtual bool HasPermission(std::string_view permission) const = 0;
  // Asks the user; the answer comes back through a later Poll.
  virtual void RequestPermission(std::string_view permission, const LocationSourceTime& now) = 0;
  // The user's location switch.
  virtual bool IsEnabledByUser() const = 0;
  // Begins delivering; false when the provider refuses to start.
  virtual bool Start(const LocationStartRequest& request, const LocationSourceTime& now) = 0;
  virtual void Stop() = 0;
  virtual LocationSourcePoll Poll(const LocationSourceTime& now) = 0;
  // Whether the provider receives a position now; while it does, the service
  // repeats the latest one at least once a second, as a phone's provider does.
  virtual bool HasSignal() const = 0;
};

}  // namespace engine
