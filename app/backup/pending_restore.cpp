#include "app/backup/pending_restore.h"

namespace brivane {

QCoro::Task<bool> applyPendingRestore(std::shared_ptr<PreferenceStore>)
{
    // Staging a restore is not part of this build yet, so nothing can be waiting: the swap of
    // the staged files comes with the backup archives that produce them.
    co_return false;
}

} // namespace brivane
