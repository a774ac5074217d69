#pragma once
// The simulated timed-rewards package: a table of prizes, one offered every
// `interval` real seconds, and a prize-claim event that tells subscribers
// which entry of the table was claimed.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky {

class MainThreadDispatcher;
class ServiceTrace;

/// One prize: what it pays (a unit name such as "coins") and how much.
struct TimedReward {
  std::string unit_name;
  int reward = 0;
};

class TimedRewards {
public:
  TimedRewards(MainThreadDispatcher& dispatcher, const ServiceTrace& trace);

  /// Keys "interval" (seconds), "first_prize_after" (seconds of real time
  /// from the start), "rewards" ([{"unit": text, "reward": integer}...]) and
  /// "claim" (an index: claims that prize now, for scripts).
  void apply_settings(const nlohmann::json& section, const std::string& source_name);

  const std::vector<TimedReward>& rewards() const { return rewards_; }
  /// The record at `index`; an empty record (no unit, 0) when out of range.
  const TimedReward& get_reward_by_index(int index) const;
  double interval() const { return interval_; }

  /// True when a prize is on offer at the dispatcher's real time.
  bool is_prize_ready() const;
  /// Real seconds until the next prize is offered (0 when one is ready).
  double seconds_until_prize() const;

  using ClaimHandler = std::function<void(int index)>;
  /// Subscribes to the prize-claim event; returns the id to unsubscribe with.
  int subscribe_claim_prize(ClaimHandler handler);
  void unsubscribe_claim_prize(int id);

  /// Claims prize `index` when one is ready and the index is in the table:
  /// the offer restarts and the event reaches every subscriber at the next
  /// pump. Returns whether the claim was taken.
  bool claim_prize(int index);

private:
  MainThreadDispatcher& dispatcher_;
  const ServiceTrace& trace_;
  std::vector<TimedReward> rewards_;
  double interval_ = 3600;
  double next_prize_time_ = 0;
  std::map<int, ClaimHandler> subscribers_;
  int next_id_ = 1;
};

}  // namespace sky
