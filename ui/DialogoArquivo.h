#pragma once
// An open-file dialog that never reads the files it lists.
//
// Qt's own dialog guesses each listed file's type from its content when the
// name does not tell (a database file, its -wal and -shm). Opening and
// closing a file the process holds SQLite locks on drops those locks (POSIX
// locks belong to the process and die with any close of the file), after
// which another process may delete this one's write-ahead log. So the
// dialog's icons and types come from the name alone.

class QFileDialog;

namespace ui {

// Makes `dialogo` (Qt's own, non-native) name and draw files from their
// names only.
void NaoLerConteudo(QFileDialog& dialogo);

}  // namespace ui
