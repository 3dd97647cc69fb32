#include "door/common/dos_file.h"

#include "pc/pc.h"

static bool open_call(uint8_t function, const char* path, uint8_t al, uint16_t& handle)
{
    Registers r;
    r.set_ah(function);
    r.set_al(al);
    r.set_ds_dx(far_pointer(path));
    interrupt(0x21, r);
    handle = r.ax;
    return !r.carry;
}

bool dos_open(const char* path, uint8_t mode, uint16_t& handle)
{
    return open_call(0x3D, path, mode, handle);
}

bool dos_create_new(const char* path, uint16_t& handle)
{
    // CX = 0: a normal file's attributes.
    return open_call(0x5B, path, 0, handle);
}

static bool seek(uint16_t handle, uint8_t origin, uint32_t& position)
{
    Registers r;
    r.set_ah(0x42);
    r.set_al(origin);
    r.bx = handle;
    interrupt(0x21, r);
    position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
    return !r.carry;
}

bool dos_file_length(uint16_t handle, uint32_t& length)
{
    return seek(handle, 2, length) && dos_seek_start(handle);
}

bool dos_seek_start(uint16_t handle)
{
    uint32_t position = 0;
    return seek(handle, 0, position);
}

static bool transfer(uint8_t function, uint16_t handle, const void* buffer, uint16_t count, uint16_t& done)
{
    Registers r;
    r.set_ah(function);
    r.bx = handle;
    r.cx = count;
    r.set_ds_dx(far_pointer(buffer));
    interrupt(0x21, r);
    done = r.carry ? 0 : r.ax;
    return !r.carry;
}

bool dos_seek_end(uint16_t handle)
{
    uint32_t position = 0;
    return seek(handle, 2, position);
}

bool dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done)
{
    return transfer(0x3F, handle, buffer, count, done);
}

bool dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done)
{
    return transfer(0x40, handle, buffer, count, done);
}

void dos_close(uint16_t handle)
{
    Registers r;
    r.set_ah(0x3E);
    r.bx = handle;
    interrupt(0x21, r);
}
