-- Layout of OtoFilo_Sozlesme.mdb (SQLite 3).
-- Text columns compare without regard to ASCII case (NOCASE), so "=" lookups are served by the indexes.
-- Declared types tell the program how to read a column: VARCHAR(n) text of at most n characters,
-- TEXT memo, INTEGER whole number, DOUBLE floating point, DATE ISO date ("YYYY-MM-DD", a time of day may
-- follow), TIME time of day ("HH:MM:SS"), BLOB bytes. An empty date is stored as NULL.
-- Auto-numbers are AUTOINCREMENT: a number is never given twice, also after a delete.

CREATE TABLE Sozlesme (
  Kimlik INTEGER PRIMARY KEY AUTOINCREMENT,
  TC_Kimlik_No VARCHAR(255) COLLATE NOCASE,
  Ad VARCHAR(255) COLLATE NOCASE,
  Soyad VARCHAR(255) COLLATE NOCASE,
  Dogum_Yeri VARCHAR(255) COLLATE NOCASE,
  Dogum_Tar DATE,
  Ehliyet_Ver_Yer VARCHAR(255) COLLATE NOCASE,
  Ehliyet_No VARCHAR(255) COLLATE NOCASE,
  Ehliyet_Tar DATE,
  Surucu_Ad_Soyad VARCHAR(255) COLLATE NOCASE,
  Kir_Adres VARCHAR(255) COLLATE NOCASE,
  Kefil_Ad_Soyad VARCHAR(255) COLLATE NOCASE,
  Kefil_Adres VARCHAR(255) COLLATE NOCASE,
  Kir_Tel VARCHAR(255) COLLATE NOCASE,
  Kefil_Tel VARCHAR(255) COLLATE NOCASE,
  Arac_Plaka VARCHAR(255) COLLATE NOCASE,
  Marka VARCHAR(255) COLLATE NOCASE,
  Model VARCHAR(255) COLLATE NOCASE,
  Tip VARCHAR(255) COLLATE NOCASE,
  Renk VARCHAR(255) COLLATE NOCASE,
  Cikis_Tarihi DATE,
  Cikis_Saati TIME,
  Donus_Tarihi DATE,
  Donus_Saati TIME,
  Cikis_Km INTEGER,
  Donus_Km INTEGER,
  Dondu VARCHAR(255) COLLATE NOCASE,
  Aciklama VARCHAR(255) COLLATE NOCASE,
  Surucu_TC_Kimlik VARCHAR(255) COLLATE NOCASE,
  Cikis_Ist VARCHAR(50) COLLATE NOCASE,
  Donus_Ist VARCHAR(50) COLLATE NOCASE,
  Cikis_Ben VARCHAR(15) COLLATE NOCASE,
  Donus_Ben VARCHAR(15) COLLATE NOCASE,
  Gunluk DOUBLE,
  Para_Birimi VARCHAR(25) COLLATE NOCASE,
  Toplam DOUBLE,
  Kira_Tutari DOUBLE,
  Ek_Tutar DOUBLE,
  Vergi DOUBLE,
  Genel_Toplam DOUBLE,
  Ek1 DOUBLE,
  Ek2 DOUBLE,
  Ek3 DOUBLE,
  Ek4 DOUBLE,
  Ek1_Aciklama VARCHAR(50) COLLATE NOCASE,
  Ek2_Aciklama VARCHAR(50) COLLATE NOCASE,
  Ek3_Aciklama VARCHAR(50) COLLATE NOCASE,
  Ek4_Aciklama VARCHAR(50) COLLATE NOCASE,
  Gun INTEGER,
  Vergi_Oran DOUBLE,
  Ek1_Gun_Sec VARCHAR(25) COLLATE NOCASE,
  Ek2_Gun_Sec VARCHAR(25) COLLATE NOCASE,
  Ek3_Gun_Sec VARCHAR(25) COLLATE NOCASE,
  Ek4_Gun_Sec VARCHAR(25) COLLATE NOCASE,
  Ek5 DOUBLE,
  Ek5_Aciklama VARCHAR(50) COLLATE NOCASE,
  Ek5_Gun_Sec VARCHAR(50) COLLATE NOCASE,
  Ehliyet_Exp_Date DATE,
  Sofor2_Ad_Soyad VARCHAR(255) COLLATE NOCASE,
  Sofor2_Ehliyet_No VARCHAR(50) COLLATE NOCASE,
  Sofor2_Ehliyet_Ver_Yer VARCHAR(50) COLLATE NOCASE,
  Sofor2_Ehliyet_Tar DATE,
  Sofor2_Exp_Date DATE,
  Sofor2_Dog_Yer VARCHAR(50) COLLATE NOCASE,
  Sofor2_Dog_Tar DATE,
  Sofor2_TC_Kimlik VARCHAR(50) COLLATE NOCASE,
  Is_Adres VARCHAR(255) COLLATE NOCASE,
  Is_Tel VARCHAR(50) COLLATE NOCASE,
  Pasaport_No VARCHAR(50) COLLATE NOCASE,
  Ulke VARCHAR(50) COLLATE NOCASE
);

-- History lookups: the latest contract carrying a value (equality on the column, newest by Kimlik).
CREATE INDEX Sozlesme_TC_Inx ON Sozlesme (TC_Kimlik_No);
CREATE INDEX Sozlesme_Surucu_TC_Inx ON Sozlesme (Surucu_TC_Kimlik);
CREATE INDEX Sozlesme_Sofor2_TC_Inx ON Sozlesme (Sofor2_TC_Kimlik);
CREATE INDEX Sozlesme_Plaka_Inx ON Sozlesme (Arac_Plaka);
-- Renter, driver and vehicle lists: distinct combinations read from the index alone, the
-- searched column first and the others in the order the lists group them.
CREATE INDEX Sozlesme_Kiralayan_Inx ON Sozlesme (TC_Kimlik_No, Ad, Soyad);
CREATE INDEX Sozlesme_Kiralayan_Ad_Inx ON Sozlesme (Ad, TC_Kimlik_No, Soyad);
CREATE INDEX Sozlesme_Kiralayan_Soyad_Inx ON Sozlesme (Soyad, TC_Kimlik_No, Ad);
CREATE INDEX Sozlesme_Surucu_Inx ON Sozlesme (Surucu_TC_Kimlik, Surucu_Ad_Soyad);
CREATE INDEX Sozlesme_Surucu_Ad_Inx ON Sozlesme (Surucu_Ad_Soyad, Surucu_TC_Kimlik);
CREATE INDEX Sozlesme_Arac_Inx ON Sozlesme (Arac_Plaka, Marka, Tip);
CREATE INDEX Sozlesme_Marka_Inx ON Sozlesme (Marka, Arac_Plaka, Tip);
CREATE INDEX Sozlesme_Tip_Inx ON Sozlesme (Tip, Arac_Plaka, Marka);
-- Contract search by out or return date.
CREATE INDEX Sozlesme_Cikis_Inx ON Sozlesme (Cikis_Tarihi);
CREATE INDEX Sozlesme_Donus_Inx ON Sozlesme (Donus_Tarihi);
-- The rental state: the list sorted by it reads this index alone instead of every row, and the
-- fleet board's late list takes the contracts on rent due back before today in return order.
CREATE INDEX Sozlesme_Dondu_Inx ON Sozlesme (Dondu, Donus_Tarihi);

CREATE TABLE Kira_Aksesuar (
  Kayit_no INTEGER PRIMARY KEY AUTOINCREMENT,
  Islem_no INTEGER,
  Aksesuar_Adi VARCHAR(255) COLLATE NOCASE,
  Oncesi VARCHAR(5) COLLATE NOCASE,
  Sonrasi VARCHAR(5) COLLATE NOCASE
);
CREATE INDEX Aksesuar_Isl_Inx ON Kira_Aksesuar (Islem_no);

CREATE TABLE Firma_Bilgisi (
  Kimlik INTEGER PRIMARY KEY AUTOINCREMENT,
  Firma_Adi VARCHAR(255) COLLATE NOCASE,
  Adres VARCHAR(255) COLLATE NOCASE,
  Telefon VARCHAR(255) COLLATE NOCASE,
  Web VARCHAR(255) COLLATE NOCASE,
  Mail VARCHAR(255) COLLATE NOCASE,
  Yetkili VARCHAR(255) COLLATE NOCASE,
  Logo BLOB,
  Sozlesme_Maddeleri TEXT,
  Vergi_Dairesi VARCHAR(255) COLLATE NOCASE,
  Vergi_Numarasi VARCHAR(255) COLLATE NOCASE,
  Para_Birimi VARCHAR(25) COLLATE NOCASE,
  Vergi_Orani DOUBLE
);

CREATE TABLE Language_Tbl (
  Degisken VARCHAR(150) COLLATE NOCASE,
  English VARCHAR(255),
  Language VARCHAR(255)
);
CREATE INDEX Language_Degisken_Inx ON Language_Tbl (Degisken);
