// QOBOS: the library's one public header, a map of its layers from the bottom up.
// Each module adds its own header under its layer; includes point down only.
#pragma once
// system: the build record and the system flags
#include "qobos/qobsys.h"
// config: the configuration file, token and string readers, little-endian words
#include "qobos/cfg.h"
#include "qobos/tok.h"
#include "qobos/txt.h"
#include "qobos/le.h"
// files: files, drives, virtual disks, archives, the sector tools, GUI settings, the file manager
#include "qobos/qfile.h"
#include "qobos/drv.h"
#include "qobos/vdev.h"
#include "qobos/arc.h"
#include "qobos/trk.h"
#include "qobos/guicfg.h"
#include "qobos/fm.h"
// drivers: timer and task master, keyboard, mouse, hot keys, sound
#include "qobos/tm.h"
#include "qobos/kb.h"
#include "qobos/ms.h"
#include "qobos/hk.h"
#include "qobos/qobsnd.h"
// console: print routine and key waits, dialogs, text windows, pager, screen save
#include "qobos/con.h"
#include "qobos/dlg.h"
#include "qobos/twin.h"
#include "qobos/pager.h"
#include "qobos/scr.h"
// images: the bounded reader, picture files, C64 formats, filters, codecs, animations, captures
#include "qobos/imgrd.h"
#include "qobos/pcx.h"
#include "qobos/bmp.h"
#include "qobos/raw.h"
#include "qobos/c64.h"
#include "qobos/img.h"
#include "qobos/cmp.h"
#include "qobos/blk.h"
#include "qobos/anim.h"
#include "qobos/clip.h"
// graphics: the graphics system and its console, windows, hot zones, pointer, the desktop start
#include "qobos/gl.h"
#include "qobos/win.h"
#include "qobos/zone.h"
#include "qobos/mptr.h"
#include "qobos/vidra.h"
// runtime: start-up and shutdown, message file, presence, clock, tracked heap, debug viewers, scripts, HTML
#include "qobos/qobapp.h"
#include "qobos/startcfg.h"
#include "qobos/msb.h"
#include "qobos/inst.h"
#include "qobos/rtc.h"
#include "qobos/mtrack.h"
#include "qobos/dbg.h"
#include "qobos/qsh.h"
#include "qobos/html.h"
