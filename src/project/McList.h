// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// IMcList: the element of the project's check lists (search paths, deny
// list, file types, inputs): a check mark and the text shown for it.
#pragma once

#include <string>

class IMcList {
public:
    virtual ~IMcList() = default;
    virtual bool GetSelect() const = 0;
    virtual void SetSelect(bool select) = 0;
    virtual const std::string& GetName() const = 0;

protected:
    IMcList() = default;
    IMcList(const IMcList&) = default;
    IMcList& operator=(const IMcList&) = default;
};
