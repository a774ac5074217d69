#pragma once
// The sound card through SDL_mixer: clips from content/sounds/ played on
// mixer channels. Only the audio system talks to it; without a device (no
// card, dummy driver refused) the game runs silent.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace sky {

class AudioDevice {
public:
  /// Opens the audio device; null and `error` set when there is none.
  static std::unique_ptr<AudioDevice> open(const std::filesystem::path& sounds_dir, std::string* error);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Whether a clip's file exists and decodes (loaded once, then cached).
  /// `error` gets the reason the first time a clip fails.
  bool load(const std::string& clip, std::string* error);
  /// Starts a loaded clip on a free channel; the channel, or -1.
  int play(const std::string& clip, bool loop, float volume, float pan);
  /// Volume 0..1 and pan -1 (left) .. 1 (right) of a playing channel.
  void set_volume(int channel, float volume, float pan);
  void stop(int channel);
  bool playing(int channel) const;
  /// Holds every channel where it is (the window lost focus) or lets them all go on.
  void pause_all(bool paused);
  /// The channel's volume as the mixer holds it (0..1, in 1/128 steps).
  float mixer_volume(int channel) const;
  /// The file a clip plays from, or empty when it has none.
  std::filesystem::path file_of(const std::string& clip) const;

private:
  struct Chunk;
  AudioDevice() = default;
  std::filesystem::path sounds_dir_;
  std::map<std::string, std::unique_ptr<Chunk>> chunks_;  // null entries: clips that failed
  bool opened_mixer_ = false;
  bool inited_sdl_ = false;
};

}  // namespace sky
