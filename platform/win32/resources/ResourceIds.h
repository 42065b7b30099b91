/* The resources each Windows program carries (its .rc file) and the ids the
   code finds them by. Read by the resource compiler too: plain defines only. */
#pragma once

/* The program's icon group: the first, so Explorer, the taskbar and the
   shortcuts show it; the windows load it for their title bars. */
#define ORV_ICON_ID 1
