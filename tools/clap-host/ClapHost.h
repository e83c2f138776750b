// The project's CLAP test host: load a .clap, drive instances, render audio, read presets.
#pragma once

#include "AudioBuffers.h"
#include "ClapInstance.h"
#include "ClapLibrary.h"
#include "EventLists.h"
#include "HostContext.h"
#include "HostError.h"
#include "MemoryStreams.h"
#include "PresetDiscovery.h"
#include "Render.h"
#include "Signals.h"
#include "Wav.h"
