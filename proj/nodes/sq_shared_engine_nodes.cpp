// Engine nodes shared by copies of a script node (see the header).
#include "proj/nodes/sq_shared_engine_nodes.h"

namespace QZW {

SqSharedSprite::~SqSharedSprite() {
    SqDropTexture(held);
}

}  // namespace QZW
