// Engine-facing platform hooks; see the individual headers in this folder.
#pragma once
