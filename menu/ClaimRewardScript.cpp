/*
 * Runs a seven-day reward calendar dated by a web server's Date header instead of the device's
 * clock. Start() fills the labels and launches a fetch; the coroutine reports the connection to
 * the panels, then CalibrateDay() turns the header into a weekday and a week number. If that week
 * is the saved one the claimed flags stand, otherwise they are cleared, and ShowTodayReward()
 * redraws the days from the flags and dayNum. ClaimReward() pays only once a date has arrived, and
 * saves the week that later fetches compare against.
 */
#include "menu/ClaimRewardScript.h"

#include <spdlog/spdlog.h>

#include <optional>

#include "menu/MenuHelpers.h"
#include "menu/UiController.h"
#include "platform/core/Config.h"
#include "platform/core/Describe.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "platform/web/HttpClient.h"
#include "platform/web/HttpDate.h"
#include "session/SavedKeys.h"

namespace cb {

// The first object to awake holds this; later ones leave it alone.
Ref<ClaimRewardScript> ClaimRewardScript::instance;

namespace {

// "#RRGGBB" as an opaque colour.
Color htmlColour(const char* hex) {
  // Skips the '#'. "#2B2800" gives 43, 40 and 0, each then divided by 255. Text that isn't
  // hexadecimal makes stoul throw.
  const unsigned v = static_cast<unsigned>(std::stoul(hex + 1, nullptr, 16));
  return {((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f, 1.f};
}

void setText(const Ref<Text>& t, const std::string& s) {
  if (t) t->text = s;
}

}  // namespace

void DaysNumber::describe(TypeBuilder<DaysNumber>& d) {
  d.field("DayObject", &DaysNumber::DayObject, "no behaviour");
  d.field("DayName", &DaysNumber::DayName, "the day's caption");
  d.field("DayNameTxt", &DaysNumber::DayNameTxt, "label showing the caption");
  d.field("claim", &DaysNumber::claim, "claim button (today, unclaimed)");
  d.field("claimed", &DaysNumber::claimed, "claimed look");
  d.field("missed", &DaysNumber::missed, "missed look");
  d.field("locked", &DaysNumber::locked, "locked look");
  d.field("RewardQuantity", &DaysNumber::RewardQuantity, "coins paid for this day");
  d.field("RewardQuantityTxt", &DaysNumber::RewardQuantityTxt, "label showing the quantity");
}

void ClaimRewardScript::Awake() {
  if (!instance) instance = this;
}

void ClaimRewardScript::OnDestroy() {
  // Without the comparison, destroying a second copy would clear the first one's entry.
  if (instance.get() == this) instance = nullptr;
}

void ClaimRewardScript::Start() {
  // Must come before any redraw, because it records the label colours that ShowTodayReward() puts
  // back.
  SetValuesFunc();
  CheckConnection1();
  if (GameObject* g = GameObject::Find("UiController")) uiController = g->GetComponent<UiController>();
}

std::string ClaimRewardScript::pageUrl() {
  const std::string& u = gameConfig().dailyRewardUrl;
  return u.empty() ? std::string(kDefaultPage) : u;
}

void ClaimRewardScript::SetValuesFunc() {
  labelColours_.clear();
  for (auto& d : DaysList) {
    // One entry per day, white where there is no label, so that indexes match DaysList.
    labelColours_.push_back(d.RewardQuantityTxt ? d.RewardQuantityTxt->color : Color{1, 1, 1, 1});
    setText(d.DayNameTxt, d.DayName);
    setText(d.RewardQuantityTxt, std::to_string(d.RewardQuantity));
  }
}

void ClaimRewardScript::completion(bool ok) {
  if (ok) {
    // Invoked by name: the string has to stay the same as the one describe() registers.
    Invoke("HideLoading", 0.01f);
  } else {
    menus::setActive(InternetNotConnectedPnl, true);
    menus::setActive(loadingPnl, false);
  }
}

void ClaimRewardScript::CheckConnection1() {
  StartCoroutine(CheckInternetConnection([this](bool ok) { completion(ok); }));
}

// Reopens the panel in its loading state and fetches again, even if an earlier fetch is still
// waiting.
void ClaimRewardScript::CheckConnection() {
  if (UiController* ui = uiController.get()) menus::show(ui->menuPanel.dailyRewardPanel_);
  menus::setActive(InternetNotConnectedPnl, false);
  menus::setActive(loadingPnl, true);
  StartCoroutine(CheckInternetConnection([this](bool ok) { completion(ok); }));
}

void ClaimRewardScript::HideLoading() { menus::setActive(loadingPnl, false); }

Routine ClaimRewardScript::CheckInternetConnection(std::function<void(bool)> action) {
  struct Answer {
    bool done = false;
    web::HttpResponse response;
  };
  // Shared with the callback, so a late answer still has somewhere to write if the routine is gone
  // by then.
  auto answer = std::make_shared<Answer>();
  // If fetch 1 answers after fetch 2 has started, fetchSeq_ is already 2 and fetch 1 leaves the
  // calendar alone.
  const int seq = ++fetchSeq_;
  web::HttpRequest q;
  q.url = pageUrl();
  q.connectTimeoutMs = connectTimeoutMs;
  q.totalTimeoutMs = totalTimeoutMs;
  q.headersOnly = true;  // only the date header matters
  web::getAsync(q, [answer](const web::HttpResponse& r) {
    answer->response = r;
    answer->done = true;
  });
  // The worker's answer arrives at a frame's hand-off; the routine looks once a frame.
  while (!answer->done) co_await NextFrame();
  const web::HttpResponse& r = answer->response;
  if (!r.ok) {
    spdlog::info("daily reward: no connection ({})", r.error);
    action(false);
    co_return;
  }
  // Called before the sequence and header checks, so an outdated or undated answer still counts as
  // a connection and hides the overlay.
  action(true);
  if (seq != fetchSeq_) co_return;  // a newer fetch dates the calendar
  const std::optional<std::string> date = r.header("date");
  if (!date || !web::parseHttpDate(*date)) {
    spdlog::warn("daily reward: the answer's date header is {}; the calendar keeps its looks",
                 date ? quoteText(*date) : std::string("missing"));
    co_return;
  }
  netTime = *date;
  // Keeps the text before the comma, such as "Mon", or the whole text if there is none.
  todayName = netTime.substr(0, netTime.find(','));
  CalibrateDay();
}

void ClaimRewardScript::CalibrateDay() {
  const auto d = web::parseHttpDate(netTime);
  if (!d) return;
  // The weekday is the parsed date's own (a header whose name disagrees with
  // its date does not parse), so day and week come from one instant.
  dayNum = d->weekday;
  weekNumber = web::weekOfYear(*d);
  dated_ = true;
  // The saved week defaults to 0, which no real week equals, so a first run goes through the
  // reset. Until something is claimed in a new week, each fetch resets again, harmlessly, as no
  // flag is set yet.
  if (weekNumber == Prefs::GetInt(keys::Week, 0))
    ShowTodayReward();
  else
    ResetRewards();
}

void ClaimRewardScript::ResetRewards() {
  {
    // The batch ends with this inner scope, before the redraw reads the flags.
    Prefs::Batch save;
    for (size_t i = 0; i < DaysList.size(); ++i) Prefs::SetInt(keys::Day(static_cast<int>(i)), 0);
  }
  ShowTodayReward();
}

void ClaimRewardScript::CloseAllObj(int ind) {
  if (ind < 0 || ind >= static_cast<int>(DaysList.size())) return;
  DaysNumber& d = DaysList[static_cast<size_t>(ind)];
  menus::setActive(d.claim, false);
  menus::setActive(d.claimed, false);
  menus::setActive(d.missed, false);
  menus::setActive(d.locked, false);
}

void ClaimRewardScript::ShowTodayReward() {
  for (size_t k = 0; k < DaysList.size(); ++k) {
    const int i = static_cast<int>(k);
    DaysNumber& d = DaysList[k];
    CloseAllObj(i);
    // A day shown claimed or missed last week reads its quantity again once
    // the week resets.
    setText(d.RewardQuantityTxt, std::to_string(d.RewardQuantity));
    if (d.RewardQuantityTxt && k < labelColours_.size()) d.RewardQuantityTxt->color = labelColours_[k];
    // The saved flag is tested first, so today's day shows as claimed once paid. With dayNum 2 and
    // only day 0 claimed, day 0 is claimed, day 1 missed, day 2 claimable and days 3 to 6 locked.
    if (Prefs::GetInt(keys::Day(i), 0) != 0) {
      menus::setActive(d.claimed, true);
      setText(d.RewardQuantityTxt, "CLAIMED");
      if (d.RewardQuantityTxt) d.RewardQuantityTxt->color = htmlColour("#2B2800");
    } else if (i < dayNum) {
      menus::setActive(d.missed, true);
      setText(d.RewardQuantityTxt, "MISSED");
    } else if (i == dayNum) {
      menus::setActive(d.claim, true);
    } else {
      menus::setActive(d.locked, true);
    }
  }
}

void ClaimRewardScript::ClaimReward(int ind) {
  // Only today's unclaimed day of a dated calendar pays, so a second tap, a
  // stale button or a call before any date arrived pays nothing.
  if (!dated_ || ind != dayNum || ind < 0 || ind >= static_cast<int>(DaysList.size())) return;
  // The flag is read from the saved settings, so a claim made in an earlier session also blocks a
  // second payment.
  if (Prefs::GetInt(keys::Day(ind), 0) != 0) return;
  const int coins = keys::SaturatedCoins(keys::ReadCoins(), DaysList[static_cast<size_t>(ind)].RewardQuantity);
  {
    Prefs::Batch save;  // the day, the coins and the week: all saved or none
    Prefs::SetInt(keys::Day(ind), 1);
    Prefs::SetInt(keys::Coins, coins);
    // Without this the next fetch would see a different week, clear the flags and let the same day
    // pay again.
    Prefs::SetInt(keys::Week, weekNumber);
  }
  ShowTodayReward();
  // The controller may not have been found. The coins are already saved, so only the on-screen
  // total goes without its update.
  if (UiController* ui = uiController.get()) {
    ui->TotalCoins_ = coins;
    ui->SetCoinText();
  }
}

void ClaimRewardScript::describe(TypeBuilder<ClaimRewardScript>& d) {
  d.field("InternetNotConnectedPnl", &ClaimRewardScript::InternetNotConnectedPnl, "no-connection panel");
  d.field("loadingPnl", &ClaimRewardScript::loadingPnl, "loading overlay");
  d.field("cashPrefName", &ClaimRewardScript::cashPrefName, "no behaviour");
  d.field("todayName", &ClaimRewardScript::todayName, "day name of the fetched date");
  d.field("netTime", &ClaimRewardScript::netTime, "the fetched date text");
  d.field("weekNumber", &ClaimRewardScript::weekNumber, "week of the fetched date");
  d.field("dayNum", &ClaimRewardScript::dayNum, "0 Monday .. 6 Sunday");
  d.field("uiController", &ClaimRewardScript::uiController, "the menu controller");
  d.field("DaysList", &ClaimRewardScript::DaysList, "the seven days, Monday to Sunday");
  d.method("CheckConnection", &ClaimRewardScript::CheckConnection);
  d.method("ClaimReward", &ClaimRewardScript::ClaimReward);
  d.method("HideLoading", &ClaimRewardScript::HideLoading);
}

}  // namespace cb
