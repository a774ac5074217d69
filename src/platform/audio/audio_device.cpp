#include "platform/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/content_path.h"

namespace sky {
namespace {
constexpr int kChannels = 32;  // footsteps, blows and voiceovers of a busy fight at once
}

struct AudioDevice::Chunk {
  Mix_Chunk* chunk = nullptr;
  ~Chunk() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

std::unique_ptr<AudioDevice> AudioDevice::open(const std::filesystem::path& sounds_dir, std::string* error) {
  std::unique_ptr<AudioDevice> d(new AudioDevice());
  d->sounds_dir_ = sounds_dir;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  d->inited_sdl_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    return nullptr;  // the destructor gives the subsystem back
  }
  d->opened_mixer_ = true;
  Mix_AllocateChannels(kChannels);
  return d;
}

AudioDevice::~AudioDevice() {
  if (opened_mixer_) Mix_HaltChannel(-1);
  chunks_.clear();  // chunks go before the mixer that plays them
  if (opened_mixer_) Mix_CloseAudio();
  if (inited_sdl_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

std::filesystem::path AudioDevice::file_of(const std::string& clip) const {
  // A clip name is a file name without its folder, so it never needs a "..";
  // neither it nor the file it finds (a symlink) may lead out of content/sounds.
  if (clip.find("..") != std::string::npos) return {};
  std::error_code ec;
  for (const char* ext : {"", ".ogg", ".wav"}) {
    if (!*ext && !std::filesystem::path(clip).has_extension()) continue;
    std::filesystem::path p;
    if (resolve_inside(sounds_dir_, clip + ext, p, nullptr) && std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

bool AudioDevice::load(const std::string& clip, std::string* error) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second != nullptr;
  const std::filesystem::path file = file_of(clip);
  std::unique_ptr<Chunk> c;
  if (file.empty()) {
    if (error) *error = "no .ogg or .wav file of that name in " + sounds_dir_.string();
  } else if (Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str())) {
    c = std::make_unique<Chunk>();
    c->chunk = chunk;
  } else if (error) {
    *error = file.filename().string() + ": " + Mix_GetError();
  }
  const bool ok = c != nullptr;
  chunks_[clip] = std::move(c);
  return ok;
}

int AudioDevice::play(const std::string& clip, bool loop, float volume, float pan) {
  auto it = chunks_.find(clip);
  if (it == chunks_.end() || !it->second) return -1;
  const int channel = Mix_PlayChannel(-1, it->second->chunk, loop ? -1 : 0);
  if (channel >= 0) set_volume(channel, volume, pan);
  return channel;
}

void AudioDevice::set_volume(int channel, float volume, float pan) {
  if (channel < 0) return;
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  // Equal loudness at the centre: both sides full, the far side fading as the sound moves over.
  const float p = std::clamp(pan, -1.0f, 1.0f);
  const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p)));
  const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p)));
  Mix_SetPanning(channel, left, right);
}

void AudioDevice::stop(int channel) {
  if (channel >= 0) Mix_HaltChannel(channel);
}

void AudioDevice::pause_all(bool paused) {
  if (paused) Mix_Pause(-1);
  else Mix_Resume(-1);
}

bool AudioDevice::playing(int channel) const { return channel >= 0 && Mix_Playing(channel) != 0; }

float AudioDevice::mixer_volume(int channel) const {
  return channel < 0 ? 0 : static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

}  // namespace sky
