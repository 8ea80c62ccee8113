#pragma once
// Plain types of the local ad network: requests, sizes, positions, errors,
// rewards and the event callbacks of an ad.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cb::ads {

enum class Format { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* formatName(Format f);

/// Size in density-independent pixels (1 dp = 1 pixel at the 1280x720 reference).
struct AdSize {
  int width = 320;
  int height = 50;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kBannerSize{320, 50};           ///< standard banner
inline constexpr AdSize kMediumRectangleSize{300, 250};  ///< medium rectangle

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* positionName(AdPosition p);

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };

/// One load request: the targeting keywords and nothing else.
struct AdRequest {
  std::vector<std::string> keywords;
};

/// Error codes, as the network reports them.
enum class ErrorCode { InvalidRequest = 1, NoFill = 3, AlreadyUsed = 10, NotReady = 11, Busy = 12 };

struct AdError {
  ErrorCode code = ErrorCode::NoFill;
  std::string message;
};

struct Reward {
  std::string type = "coins";
  double amount = 300;
};

/// Whatever the SDK tells about one ad. Every callback runs on the SDK's worker
/// thread (or inside the frame's tick with deliverOnMainThread): handlers must
/// hand scene work to the main thread (MobileAds::RunOnMainThread).
struct AdEvents {
  std::function<void()> loaded;
  std::function<void(const AdError&)> failedToLoad;
  std::function<void()> opening;  ///< full screen opened, or a banner was clicked
  std::function<void()> closed;   ///< full screen dismissed
  std::function<void(const AdError&)> failedToShow;
  std::function<void(const Reward&)> earnedReward;
  std::function<void()> impression;
  std::function<void(int64_t microUnits)> paid;
};

/// The child-directed setting and the devices that always get test ads.
struct RequestConfiguration {
  int tagForChildDirectedTreatment = -1;  ///< -1 unspecified, 0 no, 1 yes
  std::vector<std::string> testDeviceIds;
};

/// The network's published test units: they always fill, with a test label.
namespace test_units {
inline constexpr const char* kBanner = "cbad-pub-0000000000000000/1000000001";
inline constexpr const char* kInterstitial = "cbad-pub-0000000000000000/1000000002";
inline constexpr const char* kRewarded = "cbad-pub-0000000000000000/1000000003";
inline constexpr const char* kRewardedInterstitial = "cbad-pub-0000000000000000/1000000004";
inline constexpr const char* kAppOpen = "cbad-pub-0000000000000000/1000000005";
}  // namespace test_units

/// A unit identifier of the form the network issues: "cbad-pub-" 16 digits
/// "/" 10 digits.
bool validUnitId(const std::string& unit);
bool isTestUnit(const std::string& unit);

}  // namespace cb::ads
