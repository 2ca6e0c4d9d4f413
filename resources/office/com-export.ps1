# Exports a Word document to PDF through Word's or WPS's automation, with the layout of its tables and headings.
# Written for the Windows build, which reads it from its standard input; it has not been run on any machine yet, and
# the Linux build never starts it, since neither program offers its automation there.
#
# Inputs, all from the environment: NERITH_DOCX_PATH, NERITH_PDF_PATH, NERITH_META_PATH, NERITH_PID_PATH,
# NERITH_PROG_ID ("Word.Application" or "KWPS.Application"), NERITH_PROC_NAME ("WINWORD" or "wps"),
# NERITH_INCLUDE_MARKUP and NERITH_UPDATE_FIELDS ("1" for yes). Outputs: the PDF, meta.json (only when every step of
# the layout survey worked), the started program's process id, and on failure the reason on the error stream.

$ErrorActionPreference = 'Stop'
$utf8 = New-Object System.Text.UTF8Encoding($false)
[Console]::OutputEncoding = $utf8

$docxPath = $env:NERITH_DOCX_PATH
$pdfPath = $env:NERITH_PDF_PATH
$metaPath = $env:NERITH_META_PATH
$pidPath = $env:NERITH_PID_PATH
$progId = $env:NERITH_PROG_ID
$procName = $env:NERITH_PROC_NAME
$includeMarkup = $env:NERITH_INCLUDE_MARKUP -eq '1'
$updateFields = $env:NERITH_UPDATE_FIELDS -eq '1'

$safeFieldTypes = @('TOC', 'PAGE', 'NUMPAGES', 'SECTIONPAGES', 'REF', 'PAGEREF', 'SEQ', 'STYLEREF')
# Citation managers' fields and inclusions: updating them would rewrite or fetch content the author placed.
$blockedFieldMarkers = @('ADDIN', 'ZOTERO', 'EN.CITE', 'EN.REFLIST', 'MENDELEY', 'CITAVI', 'NOTEEXPRESS', 'JABREF',
  'MACROBUTTON', 'INCLUDE')
$maxTables = 120
$paragraphScanLimit = 280
$maxHeadings = 200
$maxStyleHits = 220
$maxHeadingChars = 120

$before = @(Get-Process -Name $procName -ErrorAction SilentlyContinue | ForEach-Object { $_.Id })
$fieldsUpdated = 0
$fieldsSkipped = 0
$app = $null
$doc = $null
$started = $null

function Get-PageOf($range) {
  return [int]$range.Information(3)
}

function Get-HeadingText($range) {
  $text = ([string]$range.Text) -replace "`r", '' -replace [char]7, ''
  $text = $text.Trim()
  if ($text.Length -gt $maxHeadingChars) { $text = $text.Substring(0, $maxHeadingChars) }
  return $text
}

function Update-SafeFields($document) {
  try {
    foreach ($toc in $document.TablesOfContents) {
      try { $toc.Update() | Out-Null; $script:fieldsUpdated++ } catch {}
    }
  } catch {}
  try {
    foreach ($field in $document.Fields) {
      try {
        $code = ([string]$field.Code.Text).Trim().ToUpperInvariant()
        if ($code.Length -eq 0) { continue }
        $blocked = $false
        foreach ($marker in $blockedFieldMarkers) { if ($code.Contains($marker)) { $blocked = $true; break } }
        if ($blocked) { $script:fieldsSkipped++; continue }
        $kind = ($code -split '\s+')[0]
        if ($safeFieldTypes -contains $kind) { $field.Update() | Out-Null; $script:fieldsUpdated++ }
      } catch {}
    }
  } catch {}
}

function Export-Pdf($document) {
  $item = if ($includeMarkup) { 7 } else { 0 }
  try {
    $document.ExportAsFixedFormat($pdfPath, 17, $false, 0, 0, 1, 1, $item, $true, $true, 1, $true, $true, $false)
  } catch {
    $document.SaveAs2($pdfPath, 17)
  }
}

function Get-TableSpans($document) {
  $tables = @()
  $count = [Math]::Min([int]$document.Tables.Count, $maxTables)
  for ($i = 1; $i -le $count; $i++) {
    try {
      $range = $document.Tables.Item($i).Range
      $start = [int]$range.Start
      $end = [Math]::Max($start, [int]$range.End - 1)
      $startPage = Get-PageOf ($document.Range($start, $start))
      $endPage = Get-PageOf ($document.Range($end, $end))
      if ($endPage -lt $startPage) { $endPage = $startPage }
      $tables += [ordered]@{ table_index = $i - 1; start_page = $startPage; end_page = $endPage;
        is_split = ($endPage -gt $startPage) }
    } catch {}
  }
  return , $tables
}

function Get-HeadingsByParagraph($document) {
  $headings = @()
  foreach ($paragraph in $document.Paragraphs) {
    if ($headings.Count -ge $maxHeadings) { break }
    try {
      $level = [int]$paragraph.OutlineLevel
      if ($level -lt 1 -or $level -gt 4) { continue }
      $text = Get-HeadingText $paragraph.Range
      if ($text.Length -eq 0) { continue }
      $headings += [ordered]@{ text = $text; level = $level; page = (Get-PageOf $paragraph.Range) }
    } catch {}
  }
  return , $headings
}

# Past a few hundred paragraphs, asking each for its outline level is slow; the heading styles are searched instead.
function Get-HeadingsByStyle($document) {
  $hits = @()
  for ($level = 1; $level -le 4; $level++) {
    try {
      $range = $document.Content.Duplicate
      $find = $range.Find
      $find.ClearFormatting()
      $find.Text = ''
      $find.Format = $true
      $find.Forward = $true
      $find.Wrap = 0
      $find.Style = $document.Styles.Item(-1 - $level)
      while ($hits.Count -lt $maxStyleHits -and $find.Execute()) {
        $text = Get-HeadingText $range
        if ($text.Length -gt 0) {
          $hits += [pscustomobject]@{ start = [int]$range.Start; text = $text; level = $level; page = (Get-PageOf $range) }
        }
        $range.Collapse(0)
      }
    } catch {}
  }
  $headings = @()
  foreach ($hit in ($hits | Sort-Object -Property start | Select-Object -First $maxHeadings)) {
    $headings += [ordered]@{ text = $hit.text; level = $hit.level; page = $hit.page }
  }
  return , $headings
}

function Write-Metadata($document) {
  try {
    $pages = [int]$document.ComputeStatistics(2)
    if ($pages -lt 1) { $pages = 1 }
    $tables = Get-TableSpans $document
    $headings = if ([int]$document.Paragraphs.Count -le $paragraphScanLimit) {
      Get-HeadingsByParagraph $document
    } else {
      Get-HeadingsByStyle $document
    }
    $meta = [ordered]@{ total_pages = $pages; tables = $tables; headings = $headings;
      fields_updated = $script:fieldsUpdated; fields_skipped_citation = $script:fieldsSkipped }
    [System.IO.File]::WriteAllText($metaPath, (ConvertTo-Json $meta -Depth 6 -Compress), $utf8)
  } catch {}
}

try {
  $app = New-Object -ComObject $progId
  $new = @(Get-Process -Name $procName -ErrorAction SilentlyContinue | Where-Object { $before -notcontains $_.Id })
  if ($new.Count -eq 1) {
    $started = $new[0]
    [System.IO.File]::WriteAllText($pidPath, [string]$started.Id, $utf8)
  }
  try { $app.Visible = $false } catch {}
  try { $app.DisplayAlerts = 0 } catch {}
  try { $app.ScreenUpdating = $false } catch {}
  # Force-disable: no macro of the document runs.
  try { $app.AutomationSecurity = 3 } catch {}

  try {
    $doc = $app.Documents.Open($docxPath, $false, $true, $false)
  } catch {
    $doc = $app.Documents.Open($docxPath)
  }
  if ($updateFields) { Update-SafeFields $doc }
  try { $doc.Repaginate() } catch {}
  Export-Pdf $doc
  Write-Metadata $doc
} finally {
  if ($null -ne $doc) {
    try { $doc.Close(0) } catch {}
    try { [void][System.Runtime.InteropServices.Marshal]::FinalReleaseComObject($doc) } catch {}
  }
  if ($null -ne $app) {
    try { $app.Quit(0) } catch {}
    try { [void][System.Runtime.InteropServices.Marshal]::FinalReleaseComObject($app) } catch {}
  }
  [GC]::Collect()
  [GC]::WaitForPendingFinalizers()
  if ($null -ne $started) {
    try {
      $process = Get-Process -Id $started.Id -ErrorAction SilentlyContinue
      if ($null -ne $process -and -not $process.WaitForExit(800)) { Stop-Process -Id $started.Id -Force }
    } catch {}
  }
}
