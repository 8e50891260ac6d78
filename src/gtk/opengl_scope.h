// Which processes of the app load OpenGL, decided before GTK starts.
#pragma once

namespace qingchuan::gtk {

/// With hardware acceleration off nothing in this process draws with OpenGL:
/// the web process paints the page into shared memory and this process only
/// copies it to the window. Yet GTK probes OpenGL when it opens the display,
/// and WebKit opens an EGL display when the web context is made; either
/// loads Mesa's driver and LLVM with it, some 70 ms of a start and 13 MiB.
/// Call first in the program, before GTK and before any thread starts: it
/// turns GTK's OpenGL off and hides the EGL drivers from this process. A
/// variable the user has set stays as it is.
void keep_opengl_out_of_this_process();

/// The web process cannot start without an EGL display, so the EGL drivers
/// are shown again before it is launched: call right after the web context
/// is made. Only what keep_opengl_out_of_this_process() set is taken back.
void let_helper_processes_use_opengl();

}  // namespace qingchuan::gtk
