#include "link/linkreply.h"

void LinkReply::Finish(Result result, const QByteArray& frame)
{
    if (IsFinished())
        return;
    m_result = result;
    m_frame = frame;
    deleteLater();  // after the listeners: they read the result in their slot
    emit finished(result);
}
