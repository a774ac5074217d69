#!/usr/bin/env python3
"""Makes the game's sounds into content/sounds/ (run by hand; the files it
writes are committed, the game only reads them).

Effects are synthesised with sox; the mission voiceovers are spoken by
espeak-ng from the mission statements of the gameplay scene. Both tools come
with `scripts/setup --authoring`.

    tools/make_sounds.py            # everything
    tools/make_sounds.py punch web  # only these
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUNDS = os.path.join(ROOT, "content", "sounds")
GAMEPLAY = os.path.join(ROOT, "content", "scenes", "GamePlay 2.json")
LEVELS = 15

# Each effect is a list of sox runs; "{out}" is the file written, "{a}"/"{b}" are scratch files.
# Short and a little rough on purpose: they must read clearly on a phone speaker.
EFFECTS = {
    # UI
    "button": [["-n", "{out}", "synth", "0.05", "sine", "1400", "sine", "2100", "remix", "-",
                "fade", "q", "0.002", "0.05", "0.04", "gain", "-6"]],
    "click": [["-n", "{out}", "synth", "0.03", "square", "1800", "fade", "q", "0.001", "0.03", "0.025",
               "lowpass", "4000", "gain", "-10"]],
    # Fighting: a low body thump under a short slap of noise
    "punch": [["-n", "{a}", "synth", "0.14", "sine", "110-55", "fade", "q", "0.002", "0.14", "0.12"],
              ["-n", "{b}", "synth", "0.05", "brownnoise", "fade", "q", "0.001", "0.05", "0.045", "gain", "-4"],
              ["-m", "{a}", "{b}", "{out}", "gain", "-n", "-2"]],
    "kick": [["-n", "{a}", "synth", "0.2", "sine", "90-40", "fade", "q", "0.002", "0.2", "0.17"],
             ["-n", "{b}", "synth", "0.07", "brownnoise", "fade", "q", "0.001", "0.07", "0.06", "lowpass", "1500"],
             ["-m", "{a}", "{b}", "{out}", "gain", "-n", "-2"]],
    "hit": [["-n", "{a}", "synth", "0.12", "sine", "160-70", "fade", "q", "0.001", "0.12", "0.1"],
            ["-n", "{b}", "synth", "0.04", "whitenoise", "fade", "q", "0.001", "0.04", "0.035", "highpass", "800"],
            ["-m", "{a}", "{b}", "{out}", "gain", "-n", "-3"]],
    "energyball": [["-n", "{out}", "synth", "0.45", "sine", "300-1200", "sine", "302-1210", "remix", "-",
                    "tremolo", "18", "60", "fade", "q", "0.01", "0.45", "0.2", "gain", "-n", "-4"]],
    "shock": [["-n", "{out}", "synth", "0.4", "square", "55", "whitenoise", "remix", "-", "tremolo", "30", "80",
               "lowpass", "3000", "fade", "q", "0.005", "0.4", "0.15", "gain", "-n", "-5"]],
    # The web line: a quick rising zip
    "web": [["-n", "{out}", "synth", "0.22", "pinknoise", "bandpass", "2500", "1.5q", "synth", "0.22", "sine",
             "amod", "600-2400", "fade", "q", "0.005", "0.22", "0.12", "gain", "-n", "-3"]],
    # Footsteps: soft low clicks, four so that no two in a row sound the same
    "footstep1": [["-n", "{out}", "synth", "0.07", "brownnoise", "lowpass", "700", "fade", "q", "0.002", "0.07", "0.06", "gain", "-n", "-8"]],
    "footstep2": [["-n", "{out}", "synth", "0.06", "brownnoise", "lowpass", "850", "fade", "q", "0.002", "0.06", "0.05", "gain", "-n", "-9"]],
    "footstep3": [["-n", "{out}", "synth", "0.08", "brownnoise", "lowpass", "600", "fade", "q", "0.002", "0.08", "0.07", "gain", "-n", "-8"]],
    "footstep4": [["-n", "{out}", "synth", "0.065", "brownnoise", "lowpass", "760", "fade", "q", "0.002", "0.065", "0.055", "gain", "-n", "-9"]],
    # Jobs: the parking chime, two bell tones
    "parking": [["-n", "{a}", "synth", "0.5", "sine", "880", "fade", "q", "0.005", "0.5", "0.45"],
                ["-n", "{b}", "synth", "0.7", "sine", "1318.5", "fade", "q", "0.005", "0.7", "0.65", "pad", "0.18"],
                ["-m", "{a}", "{b}", "{out}", "gain", "-n", "-3"]],
    "coins": [["-n", "{out}", "synth", "0.08", "sine", "1568", ":", "synth", "0.25", "sine", "2093",
               "fade", "q", "0.002", "0.25", "0.2", "gain", "-n", "-4"]],
    # Level end: a rising major arpeggio, a falling minor one, and fireworks
    "success": [["-n", "{out}", "synth", "0.14", "pluck", "C5", ":", "synth", "0.14", "pluck", "E5", ":",
                 "synth", "0.14", "pluck", "G5", ":", "synth", "0.6", "pluck", "C6", "gain", "-n", "-3"]],
    "sting": [["-n", "{out}", "synth", "0.1", "square", "G4", ":", "synth", "0.1", "square", "C5", ":",
               "synth", "0.5", "square", "E5", "lowpass", "3000", "fade", "q", "0", "0", "0.3", "gain", "-n", "-6"]],
    "fail": [["-n", "{out}", "synth", "0.25", "triangle", "G4", ":", "synth", "0.25", "triangle", "Eb4", ":",
              "synth", "0.7", "triangle", "C4", "fade", "q", "0", "0", "0.4", "gain", "-n", "-4"]],
    "fireworks": [["-n", "{a}", "synth", "0.35", "whitenoise", "lowpass", "1200", "fade", "q", "0.001", "0.35", "0.33"],
                  ["{a}", "{b}", "pad", "0", "0.3", "repeat", "5", "reverb", "40"],
                  ["{b}", "{out}", "gain", "-n", "-4"]],
}

SPEECH_RATE = "150"  # words per minute: calm, like a mission briefing


def run(args):
    subprocess.run(args, check=True)


def statements():
    with open(GAMEPLAY, encoding="utf-8") as f:
        scene = json.load(f)
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "ObjectivesHandler":
                return [m.get("Statment", "") for m in c.get("AllMissions", [])]
    return []


def make_voiceovers(only):
    said = statements()
    for level in range(LEVELS):
        name = "voiceover%d" % (level + 1)
        if only and name not in only:
            continue
        text = said[level] if level < len(said) and said[level] else ""
        if not text:
            # The level has no statement yet: a neutral line keeps its voiceover object playable.
            text = "Mission %d. Follow your objectives." % (level + 1)
            print("make_sounds: level %d has no statement in the gameplay scene; a placeholder is spoken" % level)
        out = os.path.join(SOUNDS, name + ".ogg")
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, "v.wav")
            run(["espeak-ng", "-v", "en-us", "-s", SPEECH_RATE, "-w", wav, text])
            run(["sox", "-V1", wav, "-r", "22050", "-c", "1", "-C", "2", out, "gain", "-n", "-2"])
        print("make_sounds: wrote", os.path.relpath(out, ROOT))


def main():
    only = set(sys.argv[1:])
    for tool in ("sox", "espeak-ng"):
        if not shutil.which(tool):
            sys.exit("make_sounds: %s is missing; run scripts/setup --authoring" % tool)
    os.makedirs(SOUNDS, exist_ok=True)
    for name, steps in EFFECTS.items():
        if only and name not in only:
            continue
        out = os.path.join(SOUNDS, name + ".wav")
        with tempfile.TemporaryDirectory() as tmp:
            files = {"out": os.path.join(tmp, "out.wav"), "a": os.path.join(tmp, "a.wav"), "b": os.path.join(tmp, "b.wav")}
            for step in steps:
                run(["sox", "-V1", "-r", "44100"] + [a.format(**files) for a in step])
            run(["sox", "-V1", files["out"], "-r", "22050", "-c", "1", "-b", "16", out])
        print("make_sounds: wrote", os.path.relpath(out, ROOT))
    make_voiceovers(only)


if __name__ == "__main__":
    main()
