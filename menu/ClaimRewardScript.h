#pragma once
// The daily reward calendar: seven days, Monday to Sunday, each paying its
// coins once per calendar week. Today and the week come from the "Date"
// header of a web answer (the page is the "daily.url" option), not from the
// machine's clock. Days before today that were not claimed look missed, days
// after it locked, claimed days claimed; a new week clears the claims.
//
// The fetch runs on a worker (platform/web); a routine polls it frame by
// frame, so a slow or silent server never holds a frame. An answer without a
// date header, or with one that does not parse, keeps the calendar's looks.
// The weekday and the week number both come from the header's GMT date. A
// claim saves the day, the coins and the week in one batch, and only for
// today's unclaimed day: a double tap, a reopened panel or a kill right after
// the claim pays it exactly once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/web/HttpDate.h"

namespace cb {

class Text;
class UiController;

/// One day of the calendar, set in the scene.
struct DaysNumber {
  Ref<GameObject> DayObject;   ///< no behaviour
  std::string DayName;         ///< the day's caption
  Ref<Text> DayNameTxt;        ///< shows DayName (optional)
  Ref<GameObject> claim, claimed, missed, locked;  ///< the four looks; claim is the button
  int RewardQuantity = 0;      ///< coins paid for this day
  Ref<Text> RewardQuantityTxt; ///< the quantity, "CLAIMED" or "MISSED" (optional)

  static void describe(TypeBuilder<DaysNumber>& d);
};

class ClaimRewardScript : public Component {
 public:
  static Ref<ClaimRewardScript> instance;  ///< the first one made registers here

  Ref<GameObject> InternetNotConnectedPnl;  ///< the no-connection panel
  Ref<GameObject> loadingPnl;               ///< shown while the date is fetched
  std::string cashPrefName;                 ///< no behaviour
  std::string todayName;                    ///< "Wed" (the header's text before the first ",")
  std::string netTime;                      ///< the whole "Date" header
  int weekNumber = 0;                       ///< week of the year of the fetched date
  int dayNum = 0;                           ///< 0 Monday .. 6 Sunday
  Ref<UiController> uiController;
  std::vector<DaysNumber> DaysList;         ///< Monday .. Sunday

  // Fetch limits of every calendar (not saved in the scene).
  static inline long connectTimeoutMs = 5000;
  static inline long totalTimeoutMs = 10000;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// The menu's daily-reward button: shows the panel and fetches the date.
  void CheckConnection();
  /// A day's claim button.
  void ClaimReward(int ind);
  void HideLoading();

  /// Fetches the page and calls action(true) with a complete answer,
  /// action(false) on any error.
  Routine CheckInternetConnection(std::function<void(bool)> action);
  void SetValuesFunc();
  void CheckConnection1();
  /// Week of the year of an HTTP date (first full week, Monday start); -1
  /// when `date` does not parse.
  /// (Defined here, so the date fuzz target needs only platform/web.)
  static int GetWeekNumber(const std::string& date) {
    const auto d = web::parseHttpDate(date);
    return d ? web::weekOfYear(*d) : -1;
  }
  void CalibrateDay();
  void ResetRewards();
  void ShowTodayReward();
  void CloseAllObj(int ind);

  /// Whether the last answer dated the calendar (a claim needs one).
  bool dated() const { return dated_; }
  /// The address fetched: the "daily.url" option, or the built-in page.
  static std::string pageUrl();
  static constexpr const char* kDefaultPage = "http://example.com/";

  static void describe(TypeBuilder<ClaimRewardScript>& d);

 private:
  void completion(bool ok);
  bool dated_ = false;
  std::vector<Color> labelColours_;  ///< each day's label colour as laid out
  int fetchSeq_ = 0;  ///< only the latest fetch's answer dates the calendar
};

}  // namespace cb
