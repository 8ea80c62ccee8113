#pragma once
// The ad SDK as the game sees it: one network per run, initialised once.
// Its threads hand work to the main thread through MainThread::post
// (RunOnMainThread), which the engine runs at step 7 of every frame.
//
// The network joins the running engine's frame by itself (as a System, after
// LateUpdate and that hand-off): each frame it delivers the ad events due by
// the frame's real time.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads_sdk/AdNetwork.h"
#include "platform/ads_sdk/AdTypes.h"
#include "platform/ads_sdk/AdsSettings.h"

namespace cb::ads {

enum class AppState { Background = 0, Foreground = 1 };
const char* appStateName(AppState s);

class MobileAds {
 public:
  /// Starts a fresh network with these settings (the previous one, its
  /// worker thread, its ads and pending main-thread work are dropped).
  static void configure(const AdsSettings& settings);
  /// Stops the worker thread; the next use starts a network with the last settings.
  static void shutdown();
  /// The running network (created on first use); joins the running engine.
  static AdNetwork& network();
  static std::shared_ptr<AdNetwork> shared();

  /// Recorded only: pausing the app under a full-screen ad is an iOS matter.
  static void SetPauseAppWhileFullScreen(bool pause);
  static void SetRequestConfiguration(const RequestConfiguration& config);
  /// `done` runs on the SDK's worker thread once the network is ready.
  static void Initialize(std::function<void()> done);
  /// Runs `fn` on the main thread at the next frame.
  static void RunOnMainThread(std::function<void()> fn);
  /// `closed` runs on the worker thread when the inspector is dismissed.
  static void OpenAdInspector(std::function<void()> closed);
};

/// The app's foreground/background notification (delivered on the worker
/// thread, like the ad events).
class AppStateNotifier {
 public:
  static int Subscribe(std::function<void(AppState)> fn);
  static void Unsubscribe(int token);
};

}  // namespace cb::ads
