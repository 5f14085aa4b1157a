/*
 * Carries out the replacement declared in the header using POSIX calls directly, turning each
 * failure into a message that names the target and errno's text. The temporary name is the
 * target's name with a leading dot and a random base-36 suffix. Every failure after the temporary
 * file exists removes it, so a failed call leaves only the untouched target.
 */
#include "platform/registry/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const QString &what, const QString &path) {
  // Reads errno at the moment of the call, so it must run before anything else can change it.
  return QStringLiteral("%1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray &data) {
  const char *p = data.constData();
  qsizetype left = data.size();
  // write may take fewer bytes than asked; the loop resumes at the unwritten rest and retries
  // calls interrupted by a signal.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

bool replaceFileAtomically(const QString &path, const QByteArray &data, QString *error) {
  QString target = path;
  const QFileInfo info(path);
  if (info.isSymLink()) {
    const QString resolved = info.canonicalFilePath();
    // A dangling link gives an empty canonical path; the link's own path is then the one replaced.
    if (!resolved.isEmpty()) target = resolved;
  }
  const QByteArray targetName = QFile::encodeName(target);
  struct stat old {};
  const bool existed = ::stat(targetName.constData(), &old) == 0;

  const QFileInfo targetInfo(target);
  QByteArray tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName = QFile::encodeName(targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.') +
                                 targetInfo.fileName() + QStringLiteral(".tmp-") +
                                 QString::number(QRandomGenerator::global()->generate(), 36));
    // O_EXCL makes an existing name fail with EEXIST, which draws a new random name, up to 100
    // tries; any other error ends the search at once.
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = systemError(QStringLiteral("Cannot create a temporary file beside"), target);
    return false;
  }
  auto fail = [&](const QString &what) {
    *error = systemError(what, target);
    ::close(fd);
    ::unlink(tempName.constData());
    return false;
  };
  if (!writeAll(fd, data)) return fail(QStringLiteral("Cannot write"));
  if (existed) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner may be kept; a file we may not give away stays ours.
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
    // st_mode.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(QStringLiteral("Cannot set the mode of"));
  }
  if (::fsync(fd) != 0) return fail(QStringLiteral("Cannot flush"));
  // A failed close may still report a delayed write error; fail is not used here because the
  // descriptor must not be closed twice.
  if (::close(fd) != 0) {
    *error = systemError(QStringLiteral("Cannot close"), target);
    ::unlink(tempName.constData());
    return false;
  }
  if (::rename(tempName.constData(), targetName.constData()) != 0) {
    *error = systemError(QStringLiteral("Cannot replace"), target);
    ::unlink(tempName.constData());
    return false;
  }
  // The folder's fsync makes the rename itself last; its failure is ignored because the file is
  // already replaced.
  const int dirFd = ::open(QFile::encodeName(targetInfo.absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}
