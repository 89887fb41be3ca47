// The three style switches: each renders one frame of the new style and shows it
// behind a black palette; the caller uploads the new palette afterwards.
#pragma once

void selectMetal();
void selectPhongPlastic();
void selectPhongTexture();
