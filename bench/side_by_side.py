#!/usr/bin/env python3
"""Whole runs of tavrel side by side with a peer, each process started directly.

    bench/side_by_side.py [--rounds N] [--only CASE,...] [--before OLD_TAVREL] [--data SET]

Each case pairs a tavrel run with a peer command doing the same job (`true` for
a run whose keys run out, `dd bs=1M` for a conversion, `cat` for a large one,
`ls -f` for a big folder, the output written alone from memory for a large
one); the two alternate (A B, B A, ...), every process is
started with posix_spawn, without a shell, and timed from the spawn to its
reaping; its CPU time and peak memory come from wait4. The figure is the
median of the pair-by-pair ratios, with the smallest and largest. Every output
is checked: tavrel's against the conversion done here, the peer's against what
it must give, and every exit code. Only the shell-loop case runs a shell, on
both sides alike.

Environment: TAVREL (default build-bench/app/tavrel), WORK_TMPFS (a folder on
tmpfs, default /dev/shm), WORK_DISK (one on a disk file system, default a
fresh one under the repository's build-bench). Each build runs as a copy of it
written whole into WORK_DISK, as a package installs it. WRITE_ALONE is the
floor's program (default build-bench/bench/write_alone). With --before, each
tavrel case also pairs that build against this one. The whole run takes about
seven minutes at the default rounds.
"""

import argparse
import ctypes
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def comma_separated_bytes(size):
    """A spreadsheet export: quoted fields holding commas and doubled quotes, CR LF."""
    rng = random.Random(7)
    names = ['Smith, John', "O'Neil, Mary", 'Lee', 'Garcia, Ana', 'Brown ""Bud""', 'Nguyen, T.']
    streets = ['12 Main St, Apt 4', 'Old Mill Road', '5th Ave', 'Rue de la Paix, 3']
    rows = []
    for i in range(1, 40000):
        rows.append('%d,"%s","%s",%d.%02d,2024-%02d-%02d,%d\r\n' % (
            i, rng.choice(names), rng.choice(streets), rng.randrange(100000),
            rng.randrange(100), rng.randrange(1, 13), rng.randrange(1, 29), rng.randrange(1000)))
    chunk = ''.join(rows).encode()
    return (chunk * (size // len(chunk) + 1))[:size]


def ledger_bytes(size):
    """An accounts export: mostly numbers, one quoted field a row, CR LF."""
    rng = random.Random(11)
    payees = ['ACME Ltd', 'Baker', 'Chen', 'Dunn']
    towns = ['Leeds', 'York', 'Perth', 'Bath', 'Hull', 'Derby, UK']
    rows = []
    for i in range(1, 60000):
        rows.append('%d,%s,%d.%02d,%d,%d,2024-%02d-%02d,"%s"\r\n' % (
            i, rng.choice(payees), rng.randrange(100000), rng.randrange(100), rng.randrange(1000),
            rng.randrange(50), rng.randrange(1, 13), rng.randrange(1, 29), rng.choice(towns)))
    chunk = ''.join(rows).encode()
    return (chunk * (size // len(chunk) + 1))[:size]


# The large cases' data sets (--data): how much of each is commas and quotes
# is printed beside their rows.
DATA_SETS = {'contacts': comma_separated_bytes, 'ledger': ledger_bytes}


def shares(data):
    return '%.1f %% commas, %.1f %% quotes' % (100 * data.count(b',') / len(data),
                                              100 * data.count(b'"') / len(data))


def converted(data):
    return data.translate(bytes.maketrans(b',', b'\t'), b'"')


def write_file(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def write_big_file(path, size, make=comma_separated_bytes):
    chunk = make(8 << 20)
    with open(path, 'wb') as f:
        left = size
        while left > 0:
            f.write(chunk[:left])
            left -= min(left, len(chunk))


def write_big_with_reference(path, size, reference, make=comma_separated_bytes):
    """A big source and, beside it, its conversion as done here."""
    write_big_file(path, size, make)
    with open(path, 'rb') as src, open(reference, 'wb') as dst:
        while chunk := src.read(8 << 20):
            dst.write(converted(chunk))


def same_file_once(path, reference):
    """The first run's output compared whole, every later one by its length: a
    full compare of a large file per run would take longer than the run."""
    compared = {'done': False}

    def check():
        if not compared['done']:
            same_file(path, reference)()
            compared['done'] = True
        elif os.path.getsize(path) != os.path.getsize(reference):
            sys.exit('side_by_side: %s has the wrong length' % path)
    return check


class Run:
    """One process: argv, its folder, what its standard input reads, and where its
    output goes. A check is called after each run with its exit status."""

    def __init__(self, argv, cwd, stdin=None, stdout=os.devnull, before=None, check=None,
                 expect_exit=0):
        self.argv = [shutil.which(argv[0]) or argv[0]] + list(argv[1:])
        self.cwd = cwd
        self.stdin = stdin or os.devnull
        self.stdout = stdout
        self.before = before
        self.check = check
        self.expect_exit = expect_exit

    def peak_kib(self):
        """The peak RSS of one more run, as /usr/bin/time reports it: wait4's figure
        for a child of this interpreter counts the interpreter's own pages."""
        report = os.path.join(tempfile.gettempdir(), 'tavrel-sbs-peak.%d' % os.getpid())
        timed = Run(['/usr/bin/time', '-f', '%M', '-o', report] + self.argv, self.cwd, self.stdin,
                    self.stdout, self.before, self.check, self.expect_exit)
        timed.once()
        with open(report) as f:
            kib = int(f.read().split()[-1])
        os.unlink(report)
        return kib

    def once(self):
        if self.before:
            self.before()
        os.chdir(self.cwd)
        wall, cpu, status = spawn_and_wait(self.argv, self.stdin, self.stdout)
        code = os.waitstatus_to_exitcode(status)
        if code != self.expect_exit:
            sys.exit('side_by_side: %s ended with %d, not %d' % (' '.join(self.argv), code,
                                                                  self.expect_exit))
        if self.check:
            self.check()
        return wall, cpu


# The spawn goes through the C library directly: os.posix_spawn converts its
# arguments and the environment on every call, about a fifth of a millisecond
# that would be timed on both sides and make every ratio look closer to 1.
libc = ctypes.CDLL(None, use_errno=True)
POSIX_SPAWN_SETSID = 0x80  # glibc's value


class Timeval(ctypes.Structure):
    _fields_ = [('sec', ctypes.c_long), ('usec', ctypes.c_long)]


class Rusage(ctypes.Structure):
    _fields_ = [('utime', Timeval), ('stime', Timeval)] + [('rest%d' % i, ctypes.c_long)
                                                          for i in range(14)]


def c_strings(items):
    array = (ctypes.c_char_p * (len(items) + 1))()
    array[:-1] = [os.fsencode(i) for i in items]
    array[-1] = None
    return array


def spawn_and_wait(argv, stdin, stdout):
    """Starts argv in a session of its own (no controlling terminal: tavrel runs
    headless) with standard input from stdin and output to stdout, and gives the
    wall time from the spawn to the reaping, the child's CPU time and its status."""
    actions = ctypes.create_string_buffer(256)
    attributes = ctypes.create_string_buffer(1024)
    libc.posix_spawn_file_actions_init(actions)
    libc.posix_spawn_file_actions_addopen(actions, 0, os.fsencode(stdin), os.O_RDONLY, 0)
    libc.posix_spawn_file_actions_addopen(actions, 1, os.fsencode(stdout),
                                          os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    libc.posix_spawn_file_actions_addopen(actions, 2, os.fsencode(os.devnull), os.O_WRONLY, 0)
    libc.posix_spawnattr_init(attributes)
    libc.posix_spawnattr_setflags(attributes, ctypes.c_short(POSIX_SPAWN_SETSID))
    args = c_strings(argv)
    env = c_strings(['%s=%s' % item for item in os.environ.items()])
    pid = ctypes.c_int()
    status = ctypes.c_int()
    usage = Rusage()
    path = os.fsencode(argv[0])
    start = time.perf_counter_ns()
    if libc.posix_spawn(ctypes.byref(pid), path, actions, attributes, args, env) != 0:
        sys.exit('side_by_side: cannot start %s' % argv[0])
    libc.wait4(pid, ctypes.byref(status), 0, ctypes.byref(usage))
    wall = (time.perf_counter_ns() - start) / 1e9
    libc.posix_spawn_file_actions_destroy(actions)
    libc.posix_spawnattr_destroy(attributes)
    cpu = usage.utime.sec + usage.stime.sec + (usage.utime.usec + usage.stime.usec) / 1e6
    return wall, cpu, status.value


def pairs(a, b, rounds, warmup=2, peak=True):
    """A and B in turn; the ratios A/B pair by pair, A's median time, and, with
    peak, A's peak memory from one more run."""
    for _ in range(warmup):
        a.once()
        b.once()
    walls, cpus = [], []
    a_walls = []
    for i in range(rounds):
        # A B, then B A: whichever goes first after the checks and the bookkeeping
        # here meets the caches as they left them, on both sides alike.
        if i % 2 == 0:
            wa, ca = a.once()
            wb, cb = b.once()
        else:
            wb, cb = b.once()
            wa, ca = a.once()
        walls.append(wa / wb)
        cpus.append(ca / cb if cb > 0 else float('nan'))
        a_walls.append(wa)
    return {'wall': walls, 'cpu': [c for c in cpus if c == c],
            'peak_kib': a.peak_kib() if peak else None, 'a_s': statistics.median(a_walls)}


def same_bytes(path, data):
    def check():
        with open(path, 'rb') as f:
            if f.read() != data:
                sys.exit('side_by_side: %s does not hold what it should' % path)
    return check


def same_file(path, reference):
    def check():
        if subprocess.run(['cmp', '-s', path, reference]).returncode != 0:
            sys.exit('side_by_side: %s differs from %s' % (path, reference))
    return check


def removed(*paths):
    def remove():
        for p in paths:
            if os.path.exists(p):
                os.unlink(p)
    return remove


def synced(*paths):
    remove = removed(*paths)

    def before():
        remove()
        os.sync()  # the last run's write-back must not land on this one
    return before


def keys_file(folder, name, keys):
    path = os.path.join(folder, name)
    write_file(path, keys)
    return path


def spread(ratios):
    return '**%.2f** (%.2f to %.2f)' % (statistics.median(ratios), min(ratios), max(ratios))


class Bench:
    def __init__(self, args):
        self.args = args
        self.tavrel = os.path.abspath(os.environ.get('TAVREL', os.path.join(ROOT, 'build-bench/app/tavrel')))
        if not os.access(self.tavrel, os.X_OK):
            sys.exit('side_by_side: no program at %s (build with -DTAVREL_BENCH=ON)' % self.tavrel)
        self.write_alone = os.path.abspath(os.environ.get(
            'WRITE_ALONE', os.path.join(ROOT, 'build-bench/bench/write_alone')))
        self.builds = [('tavrel', self.tavrel)]
        if args.before:
            self.builds.append(('before', os.path.abspath(args.before)))
        self.tmpfs = tempfile.mkdtemp(prefix='tavrel-sbs.', dir=os.environ.get('WORK_TMPFS', '/dev/shm'))
        disk_root = os.environ.get('WORK_DISK', os.path.join(ROOT, 'build-bench'))
        os.makedirs(disk_root, exist_ok=True)
        self.disk = tempfile.mkdtemp(prefix='tavrel-sbs.', dir=disk_root)
        self.rows = []
        self.installed = [self.install(name, path) for name, path in self.builds]
        self.tavrel = self.installed[0]

    def install(self, name, path):
        """The program as a package leaves it: a file written whole, on the disk,
        as its peers in /usr/bin were. The linker's own output sits in the page
        cache in small pieces, and a run with no source started from it took 1.25
        to 1.28 of `true` where a copy took 1.19 to 1.20."""
        folder = os.path.join(self.disk, name)
        os.mkdir(folder)
        copy = os.path.join(folder, 'tavrel')
        with open(path, 'rb') as f:
            data = f.read()
        with open(copy, 'wb') as f:
            f.write(data)
        os.chmod(copy, 0o755)
        return copy

    def close(self):
        os.chdir('/')
        shutil.rmtree(self.tmpfs, ignore_errors=True)
        shutil.rmtree(self.disk, ignore_errors=True)

    def row(self, case, peer, result, rounds, before=None):
        load = os.getloadavg()[0]
        text = '| %s | %s | %s | %s | %.2f | %.1f | %d | %.1f |' % (
            case, peer, spread(result['wall']), spread(result['cpu']) if result['cpu'] else 'n/a',
            result['a_s'] * 1e3, result['peak_kib'] / 1024, rounds, load)
        if before:
            text += ' %s |' % spread(before['wall'])
        else:
            text += ' |'
        self.rows.append(text)
        print(text, flush=True)

    def tavrel_pair(self, case, peer_name, make_tavrel, peer, rounds):
        """tavrel against the peer, and against the build before when one is given."""
        result = pairs(make_tavrel(self.tavrel), peer, rounds)
        before = None
        if len(self.builds) > 1:
            before = pairs(make_tavrel(self.tavrel), make_tavrel(self.installed[1]), rounds,
                           peak=False)
        self.row(case, peer_name, result, rounds, before)

    def short_pairs(self):
        # A run of a millisecond or two varies by a tenth from one to the next on a
        # shared machine: the short cases need hundreds of pairs for a steady median.
        return self.args.rounds * 20

    # --- the cases -------------------------------------------------------------

    def no_source(self):
        """Keys run out at the path field: the start and the end of a run, nothing else."""
        folder = self.tmpfs
        keys = keys_file(folder, 'keys-none', b'')
        self.tavrel_pair('no source, keys run out', '`true`',
                         lambda t: Run([t], folder, stdin=keys, expect_exit=1),
                         Run(['true'], folder), self.short_pairs())

    def short_source(self, label, size, against_cat=False, folder=None):
        folder = folder or self.tmpfs
        data = comma_separated_bytes(size)
        source = 's%d.csv' % (size >> 10)
        write_file(os.path.join(folder, source), data)
        keys = keys_file(folder, 'keys-%d' % size, b'\r%s\rOUT%d.TXT\r' % (source.encode(), size >> 10))
        out = os.path.join(folder, 'OUT%d.TXT' % (size >> 10))
        dd_out = os.path.join(folder, 'dd%d.out' % size)
        def tavrel_run(t):
            return Run([t], folder, stdin=keys, before=removed(out),
                       check=same_bytes(out, converted(data)))
        self.tavrel_pair(label, '`dd bs=1M`', tavrel_run,
                         Run(['dd', 'if=' + source, 'of=' + dd_out, 'bs=1M', 'status=none'], folder,
                             before=removed(dd_out), check=same_bytes(dd_out, data)),
                         self.short_pairs())
        if against_cat:
            # cat copies inside the kernel; tavrel, like dd, reads the source into its memory.
            self.row(label, '`cat`', pairs(
                tavrel_run(self.tavrel),
                Run(['cat', source], folder, stdout=dd_out, before=removed(dd_out),
                    check=same_bytes(dd_out, data)), self.short_pairs()), self.short_pairs())

    def one_cpu(self):
        """512 MiB on tmpfs, both on the same one CPU: the conversion's own cost."""
        folder = self.tmpfs
        size = 512 << 20
        source = os.path.join(folder, 'big512.csv')
        reference = os.path.join(folder, 'big512.ref')
        write_big_with_reference(source, size, reference)
        keys = keys_file(folder, 'keys-512', b'\rbig512.csv\rOUT512.TXT\r')
        out = os.path.join(folder, 'OUT512.TXT')
        dd_out = os.path.join(folder, 'dd512.out')
        cpu = sorted(os.sched_getaffinity(0))[-1]
        mask = os.sched_getaffinity(0)
        os.sched_setaffinity(0, {cpu})
        try:
            check_once = same_file_once(out, reference)
            self.tavrel_pair('one CPU, 512 MiB, tmpfs', '`dd bs=1M`, same CPU',
                             lambda t: Run([t], folder, stdin=keys, before=removed(out),
                                           check=check_once),
                             Run(['dd', 'if=big512.csv', 'of=dd512.out', 'bs=1M', 'status=none'],
                                 folder, before=removed(dd_out),
                                 check=lambda: os.path.getsize(dd_out) == size or
                                 sys.exit('side_by_side: dd512.out has the wrong length')),
                             self.args.rounds)
        finally:
            os.sched_setaffinity(0, mask)
            for p in (source, reference, out, dd_out):
                if os.path.exists(p):
                    os.unlink(p)

    def shell_loop(self, spelled_as_typed=False):
        """1,000 sources of 4 KiB in one folder, one run each from a shell loop,
        against cat in the same loop given the same key pipe. The sources are named
        in lower case as typed, while the full name is upper case, so each run lists
        the folder for its source and for its new output; with spelled_as_typed they
        are named as the full name spells them, and only the new output lists it."""
        folder = os.path.join(self.tmpfs, 'many-typed' if spelled_as_typed else 'many')
        os.makedirs(folder)
        data = comma_separated_bytes(4096)
        source = 'F%s.CSV' if spelled_as_typed else 'f%s.csv'
        for i in range(1000):
            write_file(os.path.join(folder, source % ('%03d' % i)), data)
        loop = ('for i in $(seq -w 0 999); do printf "\\rf$i.csv\\rf$i.txt\\r" | %s; done')
        tavrel_loop = loop % '"$1"'
        cat_loop = loop % ('cat "%s" > "f$i.out"' % (source % '$i'))

        def clear():
            for name in os.listdir(folder):
                if not name.lower().endswith('.csv'):
                    os.unlink(os.path.join(folder, name))

        def check_tavrel():
            want = converted(data)
            for i in (0, 517, 999):
                same_bytes(os.path.join(folder, 'F%03d.TXT' % i), want)()
            if sum(1 for n in os.listdir(folder) if n.endswith('.TXT')) != 1000:
                sys.exit('side_by_side: the loop did not make 1,000 outputs')

        def check_cat():
            for i in (0, 517, 999):
                same_bytes(os.path.join(folder, 'f%03d.out' % i), data)()
        label = '1,000 sources of 4 KiB, shell loop' + (', named as typed' if spelled_as_typed else '')
        self.tavrel_pair(label, '`cat` in the same loop',
                         lambda t: Run(['sh', '-c', tavrel_loop, 'sh', t], folder, before=clear,
                                       check=check_tavrel),
                         Run(['sh', '-c', cat_loop], folder, before=clear, check=check_cat),
                         max(3, self.args.rounds // 2))

    def big_folder(self, count=10000):
        """A lookup in a folder of count entries against the same in a folder that
        holds only the files looked up: the source by its exact spelling, by another
        case and by alias, the output an existing file of its exact spelling (a new
        output's name is looked for ignoring case too: one listing more). The alias,
        which takes one listing, is paired with `ls -f` in the same folder too."""
        big = os.path.join(self.tmpfs, 'big%d' % count)
        small = os.path.join(self.tmpfs, 'small%d' % count)
        data = comma_separated_bytes(4096)
        for folder in (big, small):
            os.makedirs(folder)
            write_file(os.path.join(folder, 'DATA.CSV'), data)
            write_file(os.path.join(folder, 'lower.csv'), data)
            write_file(os.path.join(folder, 'country-codes.csv'), data)
        for i in range(count - 3):
            write_file(os.path.join(big, 'record-%06d.csv' % i), b'')
        entries = '{:,}'.format(count)
        ls_big = Run(['ls', '-f'], big)
        ls_result = pairs(ls_big, Run(['ls', '-f'], small), self.short_pairs())
        self.row('`ls -f`, %s entries' % entries, '`ls -f`, 3 entries', ls_result, self.short_pairs())
        # A twelfth character fills the source field and ends it.
        for label, keys in (('exact spelling (DATA.CSV)', b'\rdata.csv\rOUT.TXT\r'),
                            ('another case (lower.csv)', b'\rlower.csv\rOUT.TXT\r'),
                            ('alias (COUNTR~1.CSV)', b'\rcountr~1.csvOUT.TXT\r')):
            keys = keys_file(self.tmpfs, 'keys-big', keys)

            def run(folder, program=self.tavrel, keys=keys):
                out = os.path.join(folder, 'OUT.TXT')
                return Run([program], folder, stdin=keys, before=lambda: write_file(out, b'old'),
                           check=same_bytes(out, converted(data)))
            result = pairs(run(big), run(small), self.short_pairs())
            before = None
            if len(self.installed) > 1:
                before = pairs(run(big), run(big, self.installed[1]), self.short_pairs(), peak=False)
            self.row('%s entries: %s' % (entries, label), 'tavrel, 3 entries', result,
                     self.short_pairs(), before)
            if 'alias' in label:
                self.row('%s entries: %s' % (entries, label), '`ls -f` there',
                         pairs(run(big), ls_big, self.short_pairs()), self.short_pairs())

    def large(self, where, folder):
        """A large source against `cat`, and against its output written from memory
        alone into a fresh file (the floor: no reading, no converting)."""
        size = self.args.large_mib << 20
        make = DATA_SETS[self.args.data]
        source = os.path.join(folder, 'large.csv')
        # The references go to the disk folder, so that tmpfs holds no more than it must.
        reference = os.path.join(self.disk, 'large.ref')
        pattern = os.path.join(self.disk, 'pattern.ref')
        chunk = make(8 << 20)
        write_big_with_reference(source, size, reference, make)
        write_file(pattern, converted(chunk))
        subprocess.run(['cat', source], stdout=subprocess.DEVNULL, check=True)
        keys = keys_file(folder, 'keys-large', b'\rlarge.csv\rOUTL.TXT\r')
        out = os.path.join(folder, 'OUTL.TXT')
        cat_out = os.path.join(folder, 'cat.out')
        floor_out = os.path.join(folder, 'floor.out')
        label = '%d MiB, %s, %d CPUs, %s data (%s)' % (
            self.args.large_mib, where, len(os.sched_getaffinity(0)), self.args.data, shares(chunk))
        rounds = max(3, self.args.rounds // 2)

        def tavrel_run(t):
            return Run([t], folder, stdin=keys, before=synced(out),
                       check=same_file_once(out, reference))
        try:
            self.tavrel_pair(label, '`cat`', tavrel_run,
                             Run(['cat', 'large.csv'], folder, stdout=cat_out, before=synced(cat_out),
                                 check=lambda: os.path.getsize(cat_out) == size or
                                 sys.exit('side_by_side: cat.out has the wrong length')),
                             rounds)
            os.unlink(cat_out)
            write_alone = Run([self.write_alone, pattern, str(os.path.getsize(reference)), floor_out],
                              folder, before=synced(floor_out),
                              check=same_file_once(floor_out, reference))
            self.row(label, 'the write alone', pairs(tavrel_run(self.tavrel), write_alone, rounds),
                     rounds)
        finally:
            for p in (source, out, cat_out, floor_out, reference, pattern):
                if os.path.exists(p):
                    os.unlink(p)

    def disk_type(self):
        return subprocess.run(['stat', '-f', '-c', '%T', self.disk], capture_output=True,
                              text=True).stdout.strip()

    def run(self):
        print('tavrel: %s%s, each run as a copy written whole' % (
            self.builds[0][1], (', before: ' + self.builds[1][1]) if len(self.builds) > 1 else ''))
        print('load at start: %.2f %.2f %.2f; %d CPUs' % (os.getloadavg() + (os.cpu_count(),)))
        print()
        print('| case | peer | tavrel / peer, wall | cpu | tavrel ms | peak MiB | pairs | load | this / before, wall |')
        print('|---|---|---:|---:|---:|---:|---:|---:|---:|')
        cases = {
            'none': self.no_source,
            '4k': lambda: self.short_source('4 KiB', 4 << 10),
            '64k': lambda: self.short_source('64 KiB', 64 << 10),
            '1m': lambda: self.short_source('1 MiB', 1 << 20, against_cat=True),
            '1m-disk': lambda: self.short_source('1 MiB, %s' % self.disk_type(), 1 << 20,
                                                 against_cat=True, folder=self.disk),
            'onecpu': self.one_cpu,
            'loop': self.shell_loop,
            'loop-typed': lambda: self.shell_loop(spelled_as_typed=True),
            'folder': self.big_folder,
            'folder100k': lambda: self.big_folder(100000),
            'tmpfs': lambda: self.large('tmpfs', self.tmpfs),
            'ext4': lambda: self.large(self.disk_type(), self.disk),
        }
        chosen = self.args.only.split(',') if self.args.only else list(cases)
        for name in chosen:
            cases[name]()
        print()
        print('load at end: %.2f %.2f %.2f' % os.getloadavg())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--rounds', type=int, default=21,
                        help='pairs for the shell loops and the one-CPU case; the short cases take twenty '
                        'times as many, the large ones half')
    parser.add_argument('--only', help='cases: none,4k,64k,1m,1m-disk,onecpu,loop,loop-typed,folder,folder100k,tmpfs,ext4')
    parser.add_argument('--before', help='an older tavrel to pair against this one')
    parser.add_argument('--large-mib', type=int, default=1024)
    parser.add_argument('--data', choices=sorted(DATA_SETS), default='contacts',
                        help='the large cases\' source: contacts (quoted names and streets), or '
                        'ledger (mostly numbers, one quoted field a row)')
    args = parser.parse_args()
    bench = Bench(args)
    try:
        bench.run()
    finally:
        bench.close()


if __name__ == '__main__':
    main()
