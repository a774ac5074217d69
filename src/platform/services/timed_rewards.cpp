/*
 * Offers prizes from a configurable table and announces each accepted claim to subscribers.
 * Readiness is a comparison of the dispatcher's clock with one stored time, which settings can set
 * and an accepted claim moves on. The claim itself returns at once; its handlers run later, from a
 * call queued on the dispatcher.
 */
#include "platform/services/timed_rewards.h"

#include <algorithm>

#include "platform/services/main_thread_dispatcher.h"
#include "platform/services/service_trace.h"
#include "platform/services/settings_file.h"

namespace sky {

TimedRewards::TimedRewards(MainThreadDispatcher& dispatcher, const ServiceTrace& trace)
    : dispatcher_(dispatcher), trace_(trace) {}

void TimedRewards::apply_settings(const nlohmann::json& section, const std::string& source_name) {
  SettingsReader read(section, source_name);
  interval_ = read.number("interval", interval_);
  if (read.has("first_prize_after")) next_prize_time_ = read.number("first_prize_after", next_prize_time_);
  if (read.has("rewards")) {
    const auto& list = section.at("rewards");
    if (!list.is_array()) {
      read.report("rewards", "a list of {\"unit\", \"reward\"}");
    } else {
      // The new list replaces the whole table, so references handed out earlier by
      // get_reward_by_index no longer hold.
      rewards_.clear();
      for (const auto& entry : list) {
        SettingsReader item(entry, source_name + " rewards");
        rewards_.push_back({item.text("unit", ""), static_cast<int>(item.integer("reward", 0))});
      }
    }
  }
  // Comes last so that the claim sees the times and table set above; the fallback -1 is refused as
  // out of range.
  if (read.has("claim")) claim_prize(static_cast<int>(read.integer("claim", -1)));
}

const TimedReward& TimedRewards::get_reward_by_index(int index) const {
  // Static, so the returned reference outlives the call.
  static const TimedReward none;
  if (index < 0 || index >= static_cast<int>(rewards_.size())) return none;
  return rewards_[index];
}

bool TimedRewards::is_prize_ready() const { return dispatcher_.now() >= next_prize_time_; }

double TimedRewards::seconds_until_prize() const {
  return std::max(0.0, next_prize_time_ - dispatcher_.now());
}

int TimedRewards::subscribe_claim_prize(ClaimHandler handler) {
  int id = next_id_++;
  subscribers_[id] = std::move(handler);
  return id;
}

void TimedRewards::unsubscribe_claim_prize(int id) { subscribers_.erase(id); }

bool TimedRewards::claim_prize(int index) {
  if (!is_prize_ready() || index < 0 || index >= static_cast<int>(rewards_.size())) {
    trace_.line("rewards", "claim_prize", std::to_string(index), "ignored",
                {ServiceTrace::Detail::word("reason", is_prize_ready() ? "no_such_prize" : "not_ready")});
    return false;
  }
  // Counted from the claim, not from when the prize fell due: claimed at 5000 with interval 3600,
  // the next is ready at 8600.
  next_prize_time_ = dispatcher_.now() + interval_;
  trace_.line("rewards", "claim_prize", std::to_string(index), "pending");
  dispatcher_.post_after(0, [this, index] {
    trace_.line("rewards", "claim_prize.done", std::to_string(index), "ok",
                {ServiceTrace::Detail("unit", get_reward_by_index(index).unit_name),
                 ServiceTrace::Detail("reward", get_reward_by_index(index).reward)});
    // A handler may unsubscribe (or subscribe) others: walk a snapshot of ids.
    std::vector<int> ids;
    for (auto& [id, handler] : subscribers_) ids.push_back(id);
    for (int id : ids) {
      auto it = subscribers_.find(id);
      if (it == subscribers_.end()) continue;
      // A copy, because a handler that unsubscribes itself would otherwise destroy the function
      // while it runs.
      auto handler = it->second;
      if (handler) handler(index);
    }
  });
  return true;
}

}  // namespace sky
