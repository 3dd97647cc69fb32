; The BBS's side of a door start, as a small DOS program for the DOSBox
; tests. "BBS B" prepares COM1 the way a BBS hands it to a door (38400 8N1,
; DTR, RTS and OUT2 up), waits for the caller's carrier and a second more,
; then records the machine's state in STATEB.BIN ("BBS K" does the same and
; leaves the sysop's F5 for a shell and that shell's EXIT in the keyboard
; buffer, in STATEK.BIN); "BBS A", run after the
; door, records the same state in STATEA.BIN so the test can compare both.
; Recorded: the vectors a door hooks (08h 0Bh 0Ch 10h 14h 21h 23h), both
; 8259 masks and COM1's IER, LCR and MCR.
        org 100h
COM1    equ 3F8h

start:  cmp byte [80h], 0
        je .record
        mov si, 81h
.skip:  lodsb
        cmp al, ' '
        je .skip
        mov [name_mode], al
        cmp al, 'K'
        je .keys
        cmp al, 'B'
        jne .record
        call prepare_line
        jmp .record
.keys:  call prepare_line
        call stuff_keys
.record:
        call record_state
        mov ax, 4C00h
        int 21h

prepare_line:
        mov dx, COM1 + 3
        mov al, 80h             ; divisor latch
        out dx, al
        mov dx, COM1
        mov al, 3               ; 115200 / 3 = 38400
        out dx, al
        inc dx
        xor al, al
        out dx, al
        mov dx, COM1 + 3
        mov al, 03h             ; 8N1
        out dx, al
        mov dx, COM1 + 4
        mov al, 0Bh             ; DTR, RTS, OUT2
        out dx, al
        ; Carrier, for at most about half a minute.
        mov cx, 546
.carrier:
        mov dx, COM1 + 6
        in al, dx
        test al, 80h
        jnz .settle
        call wait_tick
        loop .carrier
.settle:
        mov cx, 18              ; about a second
.second:
        call wait_tick
        loop .second
        ret

; The sysop's F5 and, for the shell it starts, EXIT and Enter, put in the
; BIOS keyboard buffer for the door to find.
stuff_keys:
        mov si, keys
.key:   lodsw
        test ax, ax
        jz .stuffed
        mov cx, ax
        mov ah, 05h
        int 16h
        jmp .key
.stuffed:
        ret

; Waits for the BIOS tick count to change.
wait_tick:
        push es
        xor ax, ax
        mov es, ax
        mov bx, [es:46Ch]
.same:  sti
        cmp bx, [es:46Ch]
        je .same
        pop es
        ret

record_state:
        mov di, state
        mov si, vectors
.vector:
        lodsb
        cmp al, 0FFh
        je .ports
        mov ah, 35h
        int 21h                 ; ES:BX
        mov [di], bx
        mov [di + 2], es
        add di, 4
        jmp .vector
.ports: push ds
        pop es
        in al, 21h
        stosb
        in al, 0A1h
        stosb
        mov dx, COM1 + 3
        in al, dx
        and al, 7Fh             ; the IER, not the divisor
        out dx, al
        mov dx, COM1 + 1
        in al, dx
        stosb
        mov dx, COM1 + 3
        in al, dx
        stosb
        mov dx, COM1 + 4
        in al, dx
        stosb
        mov al, [name_mode]
        mov [file_name + 5], al
        mov ah, 3Ch
        xor cx, cx
        mov dx, file_name
        int 21h
        jc .done
        mov bx, ax
        mov ah, 40h
        mov cx, di
        sub cx, state
        mov dx, state
        int 21h
        mov ah, 3Eh
        int 21h
.done:  ret

keys:      dw 3F00h, 1245h, 2D58h, 1749h, 1454h, 1C0Dh, 0
vectors:   db 08h, 0Bh, 0Ch, 10h, 14h, 21h, 23h, 0FFh
name_mode: db 'X'
file_name: db 'STATE?.BIN', 0
state:     times 7 * 4 + 5 db 0
