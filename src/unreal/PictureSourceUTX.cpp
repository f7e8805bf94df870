#include "unreal/PictureSourceUTX.h"

void CPictureSourceUTX::WritePixmap(const CPicturePixmap&) {
    throw CError("Can't write UTX files");
}
