// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "picture/qt/PictureImage.h"

#include <QImageReader>
#include <QBuffer>
#include <QImageWriter>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/Error.h"
#include "foundation/NewFile.h"

// Carries pictures between pixel maps, Qt images and files on disk. Loading lets QImageReader
// decode the file and then copies the pixels into a pixel map. Saving a pixel map turns it into a
// QImage and hands it to SaveImage, which encodes in memory, writes a temporary sibling file and
// renames it over the target. Failed reads and writes surface as CError with the path.
QImage PixmapToImage(const CPicturePixmap& pixmap) {
    if (pixmap.IsEmpty()) return QImage();
    QImage image(static_cast<int>(pixmap.GetWidth()), static_cast<int>(pixmap.GetHeight()),
                 QImage::Format_RGBA8888);
    if (image.isNull()) throw CError("Out of memory");
    const std::size_t rowBytes = std::size_t{pixmap.GetWidth()} * sizeof(CPicturePixel);
    static_assert(sizeof(CPicturePixel) == 4);
    // Rows are copied one at a time through scanLine, so the image's own row stride is respected;
    // rowBytes is right only while a pixel is four bytes.
    for (std::uint32_t y = 0; y < pixmap.GetHeight(); ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)),
                    pixmap.GetPixels() + std::size_t{y} * pixmap.GetWidth(), rowBytes);
    return image;
}

CPicturePixmap ImageToPixmap(const QImage& image) {
    CPicturePixmap pixmap;
    if (image.isNull()) return pixmap;
    // After this conversion the bytes of each pixel lie in R, G, B, A order whatever the image's
    // depth was, which the line[0] to line[3] reads below depend on.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    pixmap.SetSize(static_cast<std::uint32_t>(rgba.width()), static_cast<std::uint32_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x, line += 4)
            pixmap.StorePixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                              CPicturePixel(line[0], line[1], line[2], line[3]));
    }
    return pixmap;
}

void SaveImage(const QImage& image, const std::string& path, const std::string& format) {
    if (image.isNull()) throw CError(path, "The image is empty");
    // Encoded in memory first, so that a failed write is told by the
    // system's own reason (a full disk, a size limit).
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, QByteArray::fromStdString(format));
        if (!writer.write(image)) throw CError(path, writer.errorString().toStdString());
    }
    std::string temp;
    const int fd = CreateSiblingFile(path, temp, 0666);
    if (fd < 0) throw CError::System(path, errno);
    int error = 0;
    // A write may take only part of the data: if 4096 of 10000 bytes go through, the next round
    // starts at 4096 with 5904 left. An interrupted call is repeated.
    for (qsizetype done = 0; done < bytes.size() && !error;) {
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (put > 0)
            done += put;
        else if (put < 0 && errno != EINTR)
            error = errno;
    }
    // Closing can report a delayed write failure, so it counts as an error too, but an earlier
    // error keeps its place as the reason.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    // The reason was saved in error beforehand because unlink may change errno.
    if (error) {
        ::unlink(temp.c_str());
        throw CError::System(path, error);
    }
}

void SavePixmap(const CPicturePixmap& pixmap, const std::string& path, const std::string& format) {
    if (pixmap.IsEmpty()) throw CError(path, "The image is empty");
    SaveImage(PixmapToImage(pixmap), path, format);
}

CPicturePixmap LoadPixmap(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    const QImage image = reader.read();
    if (image.isNull()) throw CError(path, reader.errorString().toStdString());
    return ImageToPixmap(image);
}
