#pragma once

// Keeps the memory of one frame for the next. Without it glibc hands large blocks
// back to the system after every frame, and every new frame pays for them again
// in page faults (libjpeg's work memory is allocated and freed per frame). The decode-ahead
// workers share that memory with the player's thread.
// Call once at start-up, before the first frame.
void keepFrameMemory();
