#pragma once
// The audio bridge. Every sound started is recorded (headless runs and tests
// read what played); in a window, or wherever a device was opened, it also
// goes to the sound card through SDL_mixer, at the source's volume times the
// master volume, fading with distance to the listener (a transform handed to
// the audio system: in a window, the main camera's).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/handle.h"
#include "platform/engine/world.h"

namespace sky {

class AudioDevice;
class AudioSource;

/// One sound started by a source.
struct PlayedSound {
  std::string object;  ///< name of the source's object
  std::string clip;    ///< clip name
  bool one_shot = false;
  float volume = 1;    ///< the source's volume (times a one-shot's scale); 0 when muted
  double time = 0;     ///< game time at which it started
};

class AudioSystem : public System {
public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  /// Overall volume, 0..1 (the listener's volume).
  void set_master_volume(float v) { master_volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

  /// Opens the sound card (window runs). Without one: one log line, and
  /// the game goes on silent. True when sound will be heard.
  bool open_device();
  bool has_device() const { return device_ != nullptr; }
  /// A suspended game (window unfocused or minimised) holds its sounds where they are until it resumes.
  void set_suspended(bool suspended);

  /// At most this many of the newest sounds are kept in played().
  static constexpr size_t kRecordedSounds = 4096;
  void record(PlayedSound s);
  const std::vector<PlayedSound>& played() const { return played_; }
  void clear_played() {
    played_.clear();
    counts_.clear();
  }
  /// How many times a clip was played (any source) since the last clear_played().
  int count(std::string_view clip) const;

  /// Starts a clip for a source (AudioSource calls this).
  void start(AudioSource& source, const AudioClipRef& clip, bool one_shot, float volume_scale);
  /// Stops the source's own clip (not its one-shots, which play out).
  void stop(AudioSource& source);
  /// Whether the source's own clip still sounds on the device.
  bool device_playing(const AudioSource& source) const;
  /// The volume the mixer holds now for the source's newest sound (0..1), or -1 when none sounds.
  float mixer_volume(const AudioSource& source) const;
  /// Where sounds are heard from (the window's runner hands it the main camera's);
  /// without one, every sound is heard as if flat.
  void set_listener(Transform* listener) { listener_ = Ref<Transform>(listener); }
  Transform* listener() const { return listener_.get(); }
  /// How loud a source is heard, 0..1: its volume, the master volume and its distance to the listener.
  float heard_volume(const AudioSource& source, float volume_scale, float* pan = nullptr) const;

  /// Keeps playing sounds at their sources' current volume and place.
  void end_of_frame() override;

private:
  struct Voice {
    Ref<AudioSource> source;
    int channel = -1;
    bool one_shot = false;
    float scale = 1;
  };
  World& world_;
  Ref<Transform> listener_;
  float master_volume_ = 1;
  std::vector<PlayedSound> played_;
  std::map<std::string, int, std::less<>> counts_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<Voice> voices_;
  std::set<std::string> reported_clips_;  // clips whose missing file was logged once
};

}  // namespace sky
